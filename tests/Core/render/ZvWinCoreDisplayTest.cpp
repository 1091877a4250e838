// The engine as a whole under Xvfb, the way a program uses it: the view and the core over the
// SDL backend at the desktop's size with a real OpenGL context, a resource folder loaded from a
// zip, a screen of a shape, an image and a label, posted key and mouse messages reaching its
// entities, frames run through the loop of messages and Update, the frame read back with the
// renderer's own capture, a video-mode change that keeps the context, and a close request
// that ends the loop.
#include "ZvSdlBackend.h"
#include "ZvWin.h"
#include "foundation/ZvResource.h"
#include "foundation/ZvResourceManager.h"
#include "input/ZvInputEvent.h"
#include "render/ZivuvuriView.h"
#include "render/ZvCoreServices.h"
#include "render/ZvGLRenderer.h"
#include "render/ZvGLTexture.h"
#include "render/ZvImage.h"
#include "render/ZvMaterial.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvShader.h"
#include "render/ZvTexture.h"
#include "render/ZvWinCore.h"
#include "scenes/ZvScene.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenImage.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenShape.h"

#include "Support/ArchiveSupport.h"
#include "Support/CaptureScreen.h"
#include "Support/FontSupport.h"
#include "Support/InputRecorder.h"
#include "Support/MessageLoop.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::CaptureScreen;
using zvtest::writeFile;

namespace {

// A vertex program that keeps the screen quad's clip-space corners, and a fragment program
// painting its uniform colour.
const char* quadVert = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
const char* colorFrag =
    "#version 120\nuniform vec3 color;\nvoid main() { gl_FragColor = vec4(color, 1.0); }\n";

std::string pngFilled(unsigned size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    zvtest::PngFixture f;
    f.width = size;
    f.height = size;
    for (unsigned i = 0; i < size * size; i++) f.rows.insert(f.rows.end(), {r, g, b, 255});
    return zvtest::writePng(f);
}

// A rectangle that keeps the keys that reach it and the input events it dispatches about
// itself.
class TouchShape : public ScreenShape {
public:
    TouchShape(Number w, Number h) : ScreenShape(SHAPE_TYPE_RECTANGLE, w, h) {
        processInputEvents = true;
        addEventListener(&presses, InputEvent::INPUT_EVENT_MOUSE_DOWN);
    }
    void onKeyDown(KeyCode key, char16_t charCode) override { keys.push_back({key, charCode}); }
    std::vector<std::pair<KeyCode, char16_t>> keys;
    zvtest::InputRecorder presses;
};

// A scene whose drawing runs a function: it draws inside the frame, after the clear.
class HookScene : public Scene {
public:
    std::function<void()> onRender;
    void Render(Camera*) override {
        if (onRender) onRender();
    }
};

// One program's run of the engine: the SDL backend, the view, the core at the desktop size.
class EngineDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zvwin::UseSdlBackend());
        CapturedFd out(1);
        CapturedFd err(2);
        CoreServices::getInstance();
        CoreServices::getScreenInfo(&width, &height, nullptr);
        view = std::make_unique<ZivuvuriView>(zvwin::GetModuleHandleW(nullptr), zvwin::SW_SHOW,
                                              L"Quillmere");
        winCore = std::make_unique<Win32Core>(view.get(), width, height, true, false, 0, 0, 60);
        startLog = err.text();
        services = CoreServices::getInstance();
        renderer = services->getRenderer();
    }
    void TearDown() override {
        CapturedFd out(1);
        CapturedFd err(2);
        winCore.reset();
        if (zvwin::IsWindow(view->hwnd)) zvwin::DestroyWindow(view->hwnd);
    }

    // One turn of the program's loop: every pending message taken, translated and
    // dispatched, then one frame. Returns the frame's result.
    bool turn() {
        zvtest::DispatchMessages();
        return winCore->Update();
    }
    // The next frame as the renderer captured it at the end of its scenes.
    std::unique_ptr<Image> captureFrame(const std::function<void()>& draw = {}) {
        std::unique_ptr<Image> shot;
        HookScene* scene = new HookScene();
        scene->onRender = [&] {
            if (draw) draw();
            shot.reset(renderer->renderScreenToImage());
        };
        turn();
        CapturedFd err(2);
        delete scene;
        return shot;
    }
    // RGB of a captured pixel, rows counted from the bottom as OpenGL reads them.
    static std::vector<int> rgb(Image* image, int x, int y) {
        const Color c = image->getPixel(x, y);
        return {int(c.r * 255 + 0.5), int(c.g * 255 + 0.5), int(c.b * 255 + 0.5)};
    }

    int width = 0, height = 0;
    std::unique_ptr<ZivuvuriView> view;
    std::unique_ptr<Win32Core> winCore;
    std::string startLog;
    CoreServices* services = nullptr;
    Renderer* renderer = nullptr;
    zvtest::TempDir dir;
};

TEST_F(EngineDisplay, FullScreenAtTheDesktopSizeWithAContext) {
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(winCore->getXRes(), 1280.0);
    EXPECT_TRUE(winCore->hasContext());
    EXPECT_EQ(startLog.find("Can't"), std::string::npos) << startLog;
    zvwin::RECT client;
    zvwin::GetClientRect(view->hwnd, &client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);
    EXPECT_NE(dynamic_cast<OpenGLRenderer*>(renderer), nullptr);
    EXPECT_EQ(renderer->getXRes(), 1280);

    renderer->setClearColor(0, 0, 1);
    std::unique_ptr<Image> frame = captureFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getWidth(), 1280u);
    EXPECT_EQ(rgb(frame.get(), 0, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgb(frame.get(), 1279, 1023), (std::vector<int>{0, 0, 255}));
}

TEST_F(EngineDisplay, AResourceFolderFromAZipGivesWorkingTexturesProgramsMaterialsAndFonts) {
    const std::string root = dir.file("content/game");
    writeFile(root + "/wall.png", pngFilled(2, 0, 255, 0));
    writeFile(root + "/shaders/quad.vert", quadVert);
    writeFile(root + "/shaders/color.frag", colorFrag);
    writeFile(root + "/materials.mat",
              "<material><shaders>"
              "<shader type='glsl' name='paint'><vp source='quad.vert'/><fp source='color.frag'>"
              "<params><param name='color' type='Number3' default='1 0 0'/></params></fp>"
              "</shader></shaders><cubemaps/><materials>"
              "<material name='Red'><shader name='paint'/></material>"
              "<material name='Yellow'><shader name='paint'><params>"
              "<param type='Number3' name='color' value='1 1 0'/></params></shader></material>"
              "</materials></material>");
    writeFile(root + "/fonts/DejaVuSans.ttf",
              zvtest::fileBytes(zvtest::dejaVuPath("DejaVuSans.ttf")));
    ASSERT_TRUE(zvtest::makeZip(dir.file("content"), dir.file("game.zip")));

    ResourceManager* rm = services->getResourceManager();
    {
        CapturedFd out(1);
        CapturedFd err(2);
        rm->addArchive(dir.file("game.zip"));
        rm->addDirResource("game", true);
        const std::string log = err.text();
        EXPECT_EQ(log.find("GLSL ERROR"), std::string::npos) << log;
    }
    CapturedFd quiet(2); // the lookups' own lines
    Resource* wall = rm->getResource(Resource::RESOURCE_TEXTURE, "wall.png");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getResourceName(), String("wall.png"));
    EXPECT_NE(rm->getResource(Resource::RESOURCE_PROGRAM, "quad.vert"), nullptr);
    EXPECT_NE(rm->getResource(Resource::RESOURCE_PROGRAM, "color.frag"), nullptr);
    Shader* paint = static_cast<Shader*>(rm->getResource(Resource::RESOURCE_SHADER, "paint"));
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->getType(), Shader::MODULE_SHADER);
    Material* red = static_cast<Material*>(rm->getResource(Resource::RESOURCE_MATERIAL, "Red"));
    Material* yellow =
        static_cast<Material*>(rm->getResource(Resource::RESOURCE_MATERIAL, "Yellow"));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(yellow, nullptr);
    EXPECT_EQ(red->getShader(0), paint);
    EXPECT_NE(services->getFontManager()->getFontByName("DejaVuSans"), nullptr);

    // The programs run: a material drawn over the window paints it.
    auto paintWith = [&](Material* material) {
        return captureFrame([&] {
            renderer->applyMaterial(material, nullptr, 0);
            renderer->drawScreenQuad(renderer->getXRes(), renderer->getYRes());
            renderer->clearShader();
        });
    };
    std::unique_ptr<Image> frame = paintWith(red);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(rgb(frame.get(), 640, 512), (std::vector<int>{255, 0, 0}));
    frame = paintWith(yellow);
    EXPECT_EQ(rgb(frame.get(), 10, 1000), (std::vector<int>{255, 255, 0}));
}

TEST_F(EngineDisplay, AProgramShowsAScreenTakesInputAndEndsOnACloseRequest) {
    // Content: an image and a font, zipped and loaded as a resource folder.
    writeFile(dir.file("content/ui/art/wall.png"), pngFilled(32, 0, 255, 0));
    writeFile(dir.file("content/ui/DejaVuSans.ttf"),
              zvtest::fileBytes(zvtest::dejaVuPath("DejaVuSans.ttf")));
    ASSERT_TRUE(zvtest::makeZip(dir.file("content"), dir.file("ui.zip")));
    {
        CapturedFd out(1);
        CapturedFd err(2);
        services->getResourceManager()->addArchive(dir.file("ui.zip"));
        services->getResourceManager()->addDirResource("ui", true);
    }
    renderer->setClearColor(0, 0, 0);

    // A screen of a red rectangle centred at (150, 130), the image by its top-left corner at
    // (400, 100), and a white label at (600, 100).
    Screen screen;
    TouchShape shape(100, 60);
    shape.setColor(1, 0, 0, 1);
    shape.setPosition(150, 130);
    ScreenImage image("wall.png");
    image.setPosition(400, 100);
    ScreenLabel label("Quillmere", 40, "DejaVuSans", Label::LABEL_AA_GREY);
    label.setPosition(600, 100);
    screen.addChild(&shape);
    screen.addChild(&image);
    screen.addChild(&label);
    CaptureScreen capture;
    EXPECT_EQ(image.getImageWidth(), 32);
    ASSERT_GT(label.getWidth(), 0);

    // Posted input, taken by the loop one message at a time: a key with its character, and
    // a press on the rectangle.
    zvwin::PostMessageW(view->hwnd, zvwin::WM_KEYDOWN, 'A', 0x001E0001);
    zvwin::PostMessageW(view->hwnd, zvwin::WM_CHAR, 'a', 0x001E0001);
    zvwin::PostMessageW(view->hwnd, zvwin::WM_LBUTTONDOWN, zvwin::MK_LBUTTON,
                        zvwin::MAKELPARAM(170, 140));
    zvwin::PostMessageW(view->hwnd, zvwin::WM_LBUTTONUP, 0, zvwin::MAKELPARAM(170, 140));

    // Frames paced by the frame-rate sleep: at 60 frames a second a frame's share is 16 ms and
    // frames alternate between a full sleep and none, so 20 frames take about 160 ms or more
    // (only the lower bound is asserted: a loaded machine makes them slower, never faster).
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; i++) ASSERT_TRUE(turn());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 120);
    EXPECT_GT(winCore->getFPS(), 0);

    ASSERT_EQ(shape.keys.size(), 1u);
    EXPECT_EQ(shape.keys[0].first, KEY_a);
    EXPECT_EQ(shape.keys[0].second, u'a');
    ASSERT_EQ(shape.presses.codes(), std::vector<int>{InputEvent::INPUT_EVENT_MOUSE_DOWN});
    EXPECT_EQ(shape.presses.seen[0].event.mouseButton, 0);
    EXPECT_EQ(shape.presses.seen[0].dispatcher, &shape);

    // The frame as drawn: rows of the capture count from the bottom.
    capture.wanted = true;
    ASSERT_TRUE(turn());
    ASSERT_NE(capture.shot, nullptr);
    Image* frame = capture.shot.get();
    auto at = [&](int x, int y) { return rgb(frame, x, 1023 - y); };
    EXPECT_EQ(at(150, 130), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(105, 105), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(95, 130), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(416, 116), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(at(433, 116), (std::vector<int>{0, 0, 0}));
    int ink = 0;
    for (int y = 100; y < 100 + int(label.getHeight()); y++)
        for (int x = 600; x < 600 + int(label.getWidth()); x++)
            if (at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200) ++ink;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(at(1000, 600), (std::vector<int>{0, 0, 0}));

    // The game's Quit posts a close request: the loop ends with the next turn.
    zvwin::PostMessageW(view->hwnd, zvwin::WM_CLOSE, 0, 0);
    EXPECT_FALSE(turn());
    EXPECT_FALSE(zvwin::IsWindow(view->hwnd));

    screen.removeChild(&shape);
    screen.removeChild(&image);
    screen.removeChild(&label);
    CapturedFd err(2);
    CapturedFd out(1);
}

TEST_F(EngineDisplay, AVideoModeChangeKeepsTheContextAndEverythingInIt) {
    char green[2 * 2 * 4];
    for (int i = 0; i < 16; i += 4) {
        green[i] = 0;
        green[i + 1] = char(255);
        green[i + 2] = 0;
        green[i + 3] = char(255);
    }
    Texture* texture = services->getMaterialManager()->createTexture(2, 2, green, false, false, 1);
    ASSERT_NE(texture, nullptr);
    const GLuint name = static_cast<OpenGLTexture*>(texture)->getTextureID();
    ASSERT_TRUE(glIsTexture(name));
    const zvwin::HGLRC context = zvwin::wglGetCurrentContext();
    ASSERT_NE(context, nullptr);

    {
        CapturedFd err(2);
        winCore->setVideoMode(800, 600, false, false, 0, 0);
    }
    EXPECT_FALSE(winCore->isFullscreen());
    EXPECT_EQ(zvwin::wglGetCurrentContext(), context);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(renderer->getXRes(), 800);
    std::unique_ptr<Image> frame = captureFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 800u);

    {
        CapturedFd err(2);
        winCore->setVideoMode(1280, 1024, true, false, 0, 0);
    }
    EXPECT_TRUE(winCore->isFullscreen());
    EXPECT_EQ(zvwin::wglGetCurrentContext(), context);
    EXPECT_TRUE(glIsTexture(name));
    // The texture's pixels are still the ones uploaded.
    std::vector<unsigned char> back(16, 0);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back[1], 255);
    EXPECT_EQ(back[0], 0);
    zvwin::RECT client;
    zvwin::GetClientRect(view->hwnd, &client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);
}

TEST_F(EngineDisplay, ACloseRequestEndsTheLoop) {
    int frames = 0;
    while (turn()) {
        // The game's Quit posts the close request; it is handled in the next turn.
        if (++frames == 3) zvwin::PostMessageW(view->hwnd, zvwin::WM_CLOSE, 0, 0);
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(zvwin::IsWindow(view->hwnd));
    EXPECT_FALSE(winCore->Update());
}

} // namespace
