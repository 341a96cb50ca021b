// The GLFW window, its ImGui panel and the picture texture of `ffhost play`.
#include "PlayWindow.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "Backdrop.h"

namespace ffhost {
namespace {

constexpr int kMinimumHeight = 540;
constexpr float kBackdropGrey = 0.08f;

std::string& LastGlfwError() {
    static std::string text;
    return text;
}

void RememberGlfwError(int code, const char* description) {
    LastGlfwError() = description ? description : "GLFW error " + std::to_string(code);
}

// ImGui blends straight alpha; the plug-in's picture is premultiplied.
void BlendPremultiplied(const ImDrawList*, const ImDrawCmd*) { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

GLuint MakeTexture(GLenum format, FrameSize size, const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest: at 1:1 the window shows the frame's own pixels, nothing blended between them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGB ? GL_RGB8 : GL_RGBA8, static_cast<GLsizei>(size.width),
                 static_cast<GLsizei>(size.height), 0, format, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

ImTextureID TextureId(GLuint texture) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
}

}  // namespace

std::unique_ptr<PlayWindow> PlayWindow::Open(const std::string& title, FrameSize picture,
                                             const Background& background, host::GLContext* headless,
                                             std::string* error) {
    glfwSetErrorCallback(RememberGlfwError);
    if (!glfwInit()) {
        *error = "cannot open a window: " + LastGlfwError() + " (play needs a display; is DISPLAY set?)";
        return nullptr;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // The window system's own API: on X11 that is GLX, whose software swap hands the picture to
    // the server through shared memory, where EGL's pushes every frame through the socket.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    // One thread holds one API's context at a time: the headless one steps aside first.
    headless->ReleaseCurrent();
    const int width = static_cast<int>(picture.width) + kPanelWidth;
    const int height = std::max(static_cast<int>(picture.height), kMinimumHeight);
    GLFWwindow* window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!window) {
        *error = "cannot open a window with OpenGL 3.3: " + LastGlfwError();
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);  // ffhost paces the frames itself
    std::unique_ptr<PlayWindow> created(new PlayWindow(window, picture, headless));
    // Installed before ImGui's, which passes every key on to it.
    glfwSetWindowUserPointer(window, created.get());
    glfwSetKeyCallback(window, OnKey);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini left in the user's folder
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!created->CreateTextures(background, error)) return nullptr;
    glfwMakeContextCurrent(nullptr);
    return created;
}

PlayWindow::PlayWindow(GLFWwindow* window, FrameSize picture, host::GLContext* headless)
    : window_(window), picture_(picture), headless_(headless) {
    pressed_.reserve(16);
}

void PlayWindow::OnKey(GLFWwindow* window, int key, int, int action, int) {
    auto* self = static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
    if (self && action == GLFW_PRESS) self->pressed_.push_back(key);
}

PlayWindow::~PlayWindow() {
    MakeCurrent();
    if (texture_) glDeleteTextures(1, &texture_);
    if (backdrop_) glDeleteTextures(1, &backdrop_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window_);
    glfwTerminate();
}

bool PlayWindow::CreateTextures(const Background& background, std::string* error) {
    std::vector<std::uint8_t> under(std::size_t(picture_.width) * picture_.height * 3);
    for (std::uint32_t y = 0; y < picture_.height; ++y) {
        for (std::uint32_t x = 0; x < picture_.width; ++x)
            BackdropAt(background, x, y, picture_.height, &under[(std::size_t(y) * picture_.width + x) * 3]);
    }
    backdrop_ = MakeTexture(GL_RGB, picture_, under.data());
    texture_ = MakeTexture(GL_RGBA, picture_, nullptr);
    if (glGetError() == GL_NO_ERROR) return true;
    *error = "the window's OpenGL cannot hold a " + std::to_string(picture_.width) + "x" +
             std::to_string(picture_.height) + " picture";
    return false;
}

bool PlayWindow::CloseRequested() const { return glfwWindowShouldClose(window_); }

void PlayWindow::RequestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

void PlayWindow::SetTitle(const std::string& title) { glfwSetWindowTitle(window_, title.c_str()); }

void PlayWindow::ToggleFullscreen() {
    int* b = windowedBounds_;
    if (fullscreen_) {
        glfwSetWindowMonitor(window_, nullptr, b[0], b[1], b[2], b[3], GLFW_DONT_CARE);
    } else {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) return;
        glfwGetWindowPos(window_, &b[0], &b[1]);
        glfwGetWindowSize(window_, &b[2], &b[3]);
        glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    }
    fullscreen_ = !fullscreen_;
}

void PlayWindow::PollEvents(double seconds) {
    if (seconds > 0.0) {
        glfwWaitEventsTimeout(seconds);
    } else {
        glfwPollEvents();
    }
}

void PlayWindow::MakeCurrent() {
    if (glfwGetCurrentContext() == window_) return;
    headless_->ReleaseCurrent();
    glfwMakeContextCurrent(window_);
}

void PlayWindow::ReleaseCurrent() { glfwMakeContextCurrent(nullptr); }

void PlayWindow::BeginFrame(const host::Picture& picture) {
    MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(picture_.width),
                    static_cast<GLsizei>(picture_.height), GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float areaWidth = std::max(display.x - kPanelWidth, 1.0f);
    // The picture fills the room left of the panel, keeping its shape: 1:1 in a window as opened.
    const float scale = std::min(areaWidth / picture_.width, display.y / picture_.height);
    const ImVec2 size(picture_.width * scale, picture_.height * scale);
    const ImVec2 corner(std::floor((areaWidth - size.x) / 2), std::floor((display.y - size.y) / 2));
    const ImVec2 end(corner.x + size.x, corner.y + size.y);
    // Rows are stored bottom to top; the window's y grows downwards.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddImage(TextureId(backdrop_), corner, end, ImVec2(0, 1), ImVec2(1, 0));
    list->AddCallback(BlendPremultiplied, nullptr);
    list->AddImage(TextureId(texture_), corner, end, ImVec2(0, 1), ImVec2(1, 0));
    list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

void PlayWindow::Present(host::Picture* screenshot) {
    MakeCurrent();
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(kBackdropGrey, kBackdropGrey, kBackdropGrey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (screenshot && width > 0 && height > 0) {
        *screenshot =
            host::Picture::Blank(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, screenshot->rgba.data());
        // The window is opaque whatever its framebuffer's alpha holds.
        for (std::size_t i = 3; i < screenshot->rgba.size(); i += 4) screenshot->rgba[i] = 255;
    }
    glfwSwapBuffers(window_);
    ReleaseCurrent();
    pressed_.clear();
}

bool PlayWindow::KeyPressed(int glfwKey) const {
    return !ImGui::GetIO().WantTextInput &&
           std::find(pressed_.begin(), pressed_.end(), glfwKey) != pressed_.end();
}

}  // namespace ffhost
