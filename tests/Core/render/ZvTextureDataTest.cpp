// Texture's CPU side without a graphics context: the copy of the pixels, its size by type,
// scrolling, its own resource path and setImageData, through a subclass that records calls.
#include "render/ZvImage.h"
#include "render/ZvTexture.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using Zivuvuri::Image;
using Zivuvuri::Texture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The inherited constructors run Texture's own code, while the two overrides stand where a GL
// upload would be, so uploads shows how often pixels were handed on and through which pointer.
class RecordingTexture : public Texture {
public:
    using Texture::Texture;
    void setTextureData(char* data) override { uploads.push_back(data); }
    void recreateFromImageData() override {}
    std::vector<char*> uploads;
};

Bytes copyOf(Texture& t) {
    // The length comes from the texture's present size and pixel size, so after a change of type
    // it covers the new layout. The size_t cast comes first so that the product is not worked out
    // in int.
    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(t.getTextureData());
    return Bytes(p, p + size_t(t.getWidth()) * t.getHeight() * t.getPixelSize());
}

} // namespace

TEST(Texture, KeepsACopyOfThePixelsSizedByType) {
    // 3 x 2 pixels of 4 bytes, the largest case; the 3-byte types take only the first 18.
    char pixels[24];
    for (int i = 0; i < 24; i++) pixels[i] = char(i + 1);
    // Only type 1 has four bytes a pixel; 2 and -1 get three, as type 0 does.
    struct Case {
        int type;
        int pixelSize;
    } cases[] = {{0, 3}, {1, 4}, {2, 3}, {-1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordingTexture t(3, 2, pixels, false, true, c.type);
        EXPECT_EQ(t.getResourceType(), 0);
        EXPECT_EQ(t.getPixelSize(), c.pixelSize);
        EXPECT_NE(t.getTextureData(), pixels);
        EXPECT_EQ(copyOf(t), Bytes(pixels, pixels + 6 * c.pixelSize));
    }
    pixels[0] = 99;
    // With no pixels given the copy is still made, as 3 * 2 * 4 = 24 zero bytes.
    RecordingTexture zeroed(3, 2, nullptr, true, false, 1);
    EXPECT_EQ(copyOf(zeroed), Bytes(24, 0));
    EXPECT_TRUE(zeroed.clamp);
}

TEST(Texture, ScrollOffsetsAdvanceBySpeedTimesSeconds) {
    RecordingTexture t(1, 1, nullptr, false, false, 1);
    EXPECT_EQ(t.getScrollOffsetX(), 0);
    t.scrollSpeedX = 0.2;
    t.scrollSpeedY = -1;
    // The argument is in milliseconds: 0.5 s * 0.2 = 0.1 across and 0.5 * -1 = -0.5 down.
    t.updateScroll(500);
    EXPECT_DOUBLE_EQ(t.getScrollOffsetX(), 0.1);
    EXPECT_DOUBLE_EQ(t.getScrollOffsetY(), -0.5);
    // Offsets add up from call to call: 0.1 + 0.0032 = 0.1032.
    t.updateScroll(16);
    EXPECT_DOUBLE_EQ(t.getScrollOffsetX(), 0.1 + 0.016 * 0.2);
}

TEST(Texture, OwnResourcePathIsApartFromTheResourcePath) {
    RecordingTexture t(1, 1, nullptr, false, false, 1);
    EXPECT_EQ(t.getResourcePath(), "");
    t.setResourcePath("stone.png");
    EXPECT_EQ(t.getResourcePath(), "stone.png");
    // The same object asked through its base gives the base's own path, which the call on Texture
    // left empty.
    Zivuvuri::Resource& asResource = t;
    EXPECT_EQ(asResource.getResourcePath(), "");
}

TEST(Texture, ImageDataReplacesTheCopyOnlyWhenTheSizesMatch) {
    RecordingTexture t(2, 1, nullptr, false, false, 1);
    const char rgb[] = {1, 2, 3, 4, 5, 6};
    // A type 0 image put into a type 1 texture of the same width and height: the pixel size drops
    // from 4 to 3 with it.
    Image image(rgb, 2, 1, 0);
    t.setImageData(&image);
    EXPECT_EQ(t.getPixelSize(), 3);
    EXPECT_EQ(copyOf(t), Bytes(rgb, rgb + 6));
    ASSERT_EQ(t.uploads.size(), 1u);
    // The upload is given the image's own pixels, not the texture's copy.
    EXPECT_EQ(t.uploads[0], image.getPixels());

    // One differs in height alone, the other is default-made; both are refused before any upload.
    Image taller(2, 2, 1), empty;
    zvtest::CapturedFd err(2);
    t.setImageData(&taller);
    t.setImageData(&empty);
    EXPECT_EQ(err.text(),
              "Error: the image is not the size of the texture\n"
              "Error: the image is not the size of the texture\n");
    EXPECT_EQ(t.uploads.size(), 1u);
    EXPECT_EQ(copyOf(t), Bytes(rgb, rgb + 6));
}
