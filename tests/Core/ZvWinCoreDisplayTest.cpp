// The engine as a whole under Xvfb, the way a program uses it: the view and the core over the
// SDL backend at the desktop's size with a real OpenGL context, a resource folder loaded from a
// zip, frames run through the loop of messages and Update, the frame read back with the
// renderer's own capture, a video-mode change that keeps the context, and a close request
// that ends the loop.
#include "ZivuvuriView.h"
#include "ZvCoreServices.h"
#include "ZvFontManager.h"
#include "ZvGLRenderer.h"
#include "ZvImage.h"
#include "ZvMaterial.h"
#include "ZvMaterialManager.h"
#include "ZvResource.h"
#include "ZvResourceManager.h"
#include "ZvScene.h"
#include "ZvShader.h"
#include "ZvTexture.h"
#include "ZvWinCore.h"

#include "ZvSdlBackend.h"
#include "ZvWin.h"

#include "Support/ArchiveSupport.h"
#include "Support/FontSupport.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::writeFile;

namespace {

// A vertex program that keeps the screen quad's clip-space corners, and a fragment program
// painting its uniform colour.
const char* quadVert = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
const char* colorFrag =
    "#version 120\nuniform vec3 color;\nvoid main() { gl_FragColor = vec4(color, 1.0); }\n";

std::string png2x2(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    zvtest::PngFixture f;
    f.width = 2;
    f.height = 2;
    for (int i = 0; i < 4; i++) f.rows.insert(f.rows.end(), {r, g, b, 255});
    return zvtest::writePng(f);
}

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
        zvwin::MSG m;
        while (zvwin::PeekMessageW(&m, nullptr, 0, 0, zvwin::PM_REMOVE)) {
            zvwin::TranslateMessage(&m);
            zvwin::DispatchMessageW(&m);
        }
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
    writeFile(root + "/wall.png", png2x2(0, 255, 0));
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
