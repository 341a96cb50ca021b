// The GLFW window, its ImGui panel and the picture texture of `ffhost play`.
#include "PlayWindow.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "Backdrop.h"

namespace ffhost {
namespace {

// The window is at least this tall: a 320x180 picture opens a window 540 units high.
constexpr int kMinimumHeight = 540;
constexpr float kBackdropGrey = 0.08f;

// Filled by the GLFW error callback and read when init or window creation fails, to say why.
std::string& LastGlfwError() {
    static std::string text;
    return text;
}

void RememberGlfwError(int code, const char* description) {
    // A callback without a description is recorded as its numeric code.
    LastGlfwError() = description ? description : "GLFW error " + std::to_string(code);
}

// The picture's texture stores BGRA8 like the window's framebuffer (an unsized format takes the
// layout of the data given), so that showing it at 1:1 can be a plain copy: a software
// rasteriser spends milliseconds on every full-picture pass it shades.
GLuint MakePictureTexture(FrameSize size) {
    GLuint texture = 0;
    // Nearest filtering shows whole pixels when scaled; the storage is created without data, and
    // BeginFrame fills it each frame.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(size.width),
                 static_cast<GLsizei>(size.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Paints the window's own grey where nothing else is drawn.
void ClearArea(GLint left, GLint bottom, GLsizei width, GLsizei height) {
    // The scissor limits the clear to the rectangle and is switched off again, so later draws are
    // not clipped; an empty rectangle is skipped.
    if (width <= 0 || height <= 0) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, width, height);
    glClearColor(kBackdropGrey, kBackdropGrey, kBackdropGrey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

template <typename T>
void AppendBytes(std::vector<unsigned char>* bytes, const ImVector<T>& items) {
    // Each buffer is written as its element count followed by its raw bytes, so buffers of
    // different lengths cannot produce the same bytes when laid end to end.
    const auto* first = reinterpret_cast<const unsigned char*>(items.Data);
    const std::size_t size = sizeof(T) * static_cast<std::size_t>(items.Size);
    const auto* count = reinterpret_cast<const unsigned char*>(&items.Size);
    bytes->insert(bytes->end(), count, count + sizeof items.Size);
    if (size) bytes->insert(bytes->end(), first, first + size);
}

// Everything that decides how a draw list looks (ImGui zeroes its commands' padding).
void DescribeDrawList(const ImDrawList& list, std::vector<unsigned char>* bytes) {
    // Draw lists with equal bytes draw the same pixels, which lets the panel's kept copy be
    // reused.
    bytes->clear();
    AppendBytes(bytes, list.CmdBuffer);
    AppendBytes(bytes, list.VtxBuffer);
    AppendBytes(bytes, list.IdxBuffer);
}

}  // namespace

// The error callback comes before glfwInit so init failures have text. The headless context steps
// aside before the window's is created, and the window's stays current through ImGui setup and
// CreateGLObjects. It returns with no context current, so every later use goes through
// MakeCurrent. If CreateGLObjects fails, `created` is destroyed, and its destructor shuts ImGui
// and GLFW down.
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
    // The panel sits to the right of the picture, so the window is the picture's width plus
    // kPanelWidth.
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
    if (!created->CreateGLObjects(background, error)) return nullptr;
    glfwMakeContextCurrent(nullptr);
    return created;
}

PlayWindow::PlayWindow(GLFWwindow* window, FrameSize picture, host::GLContext* headless)
    : window_(window), picture_(picture), headless_(headless), selection_(std::make_unique<ImDrawData>()) {
    pressed_.reserve(16);
}

void PlayWindow::OnKey(GLFWwindow* window, int key, int, int action, int) {
    auto* self = static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
    // Only presses are kept, not repeats or releases, so a held key acts once; the list lasts
    // until Present clears it.
    if (self && action == GLFW_PRESS) self->pressed_.push_back(key);
}

PlayWindow::~PlayWindow() {
    // The window's context is made current so the deletes reach the context that owns these
    // objects, and they go before ImGui and GLFW are shut down.
    MakeCurrent();
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    if (panelFramebuffer_) glDeleteFramebuffers(1, &panelFramebuffer_);
    if (panelTexture_) glDeleteTextures(1, &panelTexture_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window_);
    glfwTerminate();
}

// backdrop_ is filled once with the background; shown_ receives the picture flattened over it each
// frame. The framebuffer wraps the texture as the source of the blit to the window, and the
// completeness and error checks catch a picture too large for the window's GL.
bool PlayWindow::CreateGLObjects(const Background& background, std::string* error) {
    const std::size_t pixels = std::size_t(picture_.width) * picture_.height;
    backdrop_.resize(pixels * 4);
    shown_.resize(pixels * 4);
    BackdropBgra(background, picture_.width, picture_.height, backdrop_.data());
    texture_ = MakePictureTexture(picture_);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (complete && glGetError() == GL_NO_ERROR) return true;
    *error = "the window's OpenGL cannot hold a " + std::to_string(picture_.width) + "x" +
             std::to_string(picture_.height) + " picture";
    return false;
}

bool PlayWindow::CloseRequested() const { return glfwWindowShouldClose(window_); }

void PlayWindow::RequestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }

void PlayWindow::SetTitle(const std::string& title) { glfwSetWindowTitle(window_, title.c_str()); }

// windowedBounds_ keeps the window's position and size (x, y, width, height) from before going
// fullscreen, to restore them later; with no primary monitor or video mode nothing changes, flag
// included.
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
    // A positive wait blocks for at most that long and returns on any event, so Run checks the
    // clock again.
    if (seconds > 0.0) {
        glfwWaitEventsTimeout(seconds);
    } else {
        glfwPollEvents();
    }
}

void PlayWindow::MakeCurrent() {
    // Already current means nothing to do; otherwise the headless context is released before the
    // window's is made current.
    if (glfwGetCurrentContext() == window_) return;
    headless_->ReleaseCurrent();
    glfwMakeContextCurrent(window_);
}

void PlayWindow::ReleaseCurrent() { glfwMakeContextCurrent(nullptr); }

// Flattens the picture over the backdrop, uploads it, starts the ImGui frame and works out where
// the picture goes. With a 1000x720 area and a 1280x720 picture, scale is min(0.78125, 1), giving
// 1000x562.5 placed at (0, 78).
void PlayWindow::BeginFrame(const host::Picture& picture) {
    MakeCurrent();
    FlattenForWindow(picture, backdrop_.data(), shown_.data());
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(picture_.width),
                    static_cast<GLsizei>(picture_.height), GL_BGRA, GL_UNSIGNED_BYTE, shown_.data());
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
    pictureArea_ = {corner.x, corner.y, size.x, size.y};
}

// Renders ImGui, fills the picture area, draws the panel from its kept copy or afresh, then draws
// every other draw list, the overlay among them, on top. A screenshot is read from the back buffer
// before the swap, with every alpha set to 255. panelList_ and the key presses are cleared, so
// both last one frame.
void PlayWindow::Present(host::Picture* screenshot) {
    MakeCurrent();
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    const GLint stripWidth = StripWidth(width);
    DrawPicture(width - stripWidth, height);
    DrawPanel(width - stripWidth, stripWidth, height);
    ImGui_ImplOpenGL3_RenderDrawData(SelectDrawLists(false));
    if (screenshot && width > 0 && height > 0) {
        *screenshot =
            host::Picture::Blank(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, screenshot->rgba.data());
        // The window is opaque whatever its framebuffer's alpha holds.
        for (std::size_t i = 3; i < screenshot->rgba.size(); i += 4) screenshot->rgba[i] = 255;
    }
    glfwSwapBuffers(window_);
    panelList_ = nullptr;
    ReleaseCurrent();
    pressed_.clear();
}

// Converts the panel's width from window units to framebuffer pixels: on a display with two pixels
// per unit the strip is twice kPanelWidth, never wider than the framebuffer.
int PlayWindow::StripWidth(int framebufferWidth) const {
    const float window = ImGui::GetIO().DisplaySize.x;
    if (window <= 0.0f) return 0;
    return std::min(framebufferWidth, static_cast<int>(std::lround(kPanelWidth * framebufferWidth / window)));
}

// With `panel` true it takes only the panel's draw list, otherwise every other list; the header is
// copied from ImGui's draw data and its lists and totals rewritten. The result stays valid only
// until the next call, since both buffers are reused.
ImDrawData* PlayWindow::SelectDrawLists(bool panel) {
    const ImDrawData& all = *ImGui::GetDrawData();
    selectedLists_.clear();
    for (int i = 0; i < all.CmdListsCount; ++i) {
        if ((all.CmdLists[i] == panelList_) == panel) selectedLists_.push_back(all.CmdLists[i]);
    }
    ImDrawData& selection = *selection_;
    selection = all;
    selection.CmdLists = selectedLists_.data();
    selection.CmdListsCount = static_cast<int>(selectedLists_.size());
    selection.TotalVtxCount = selection.TotalIdxCount = 0;
    for (const ImDrawList* list : selectedLists_) {
        selection.TotalVtxCount += list->VtxBuffer.Size;
        selection.TotalIdxCount += list->IdxBuffer.Size;
    }
    return &selection;
}

void PlayWindow::DrawPicture(int areaWidth, int framebufferHeight) {
    // The area is in window units, y down; the framebuffer is in pixels, y up.
    const ImVec2 window = ImGui::GetIO().DisplaySize;
    if (window.x <= 0.0f || window.y <= 0.0f) return;
    // Window units become pixels by the height ratio; bottom flips the y-down top into GL's y-up
    // coordinates.
    const float scale = framebufferHeight / window.y;
    const auto left = static_cast<GLint>(std::lround(pictureArea_[0] * scale));
    const auto top = static_cast<GLint>(std::lround(pictureArea_[1] * scale));
    const auto width = static_cast<GLint>(std::lround(pictureArea_[2] * scale));
    const auto height = static_cast<GLint>(std::lround(pictureArea_[3] * scale));
    const GLint bottom = framebufferHeight - top - height;
    // As opened, the picture fills all left of the panel; letterboxed, the rest is grey.
    if (left != 0 || bottom != 0 || width != areaWidth || height != framebufferHeight)
        ClearArea(0, 0, areaWidth, framebufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // shown_ holds its rows top to bottom and is read upside down: a window's own framebuffer is
    // stored top row first too, so the copy runs in one direction and needs no flip.
    glBlitFramebuffer(0, static_cast<GLint>(picture_.height), static_cast<GLint>(picture_.width), 0, left,
                      bottom, left + width, bottom + height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void PlayWindow::DrawPanel(int stripLeft, int stripWidth, int framebufferHeight) {
    if (stripWidth <= 0 || framebufferHeight <= 0) return;
    // When the panel's draw list matches the kept one and the strip has the same size, the kept
    // copy is blitted instead of rendering the panel again; otherwise the strip is cleared,
    // rendered and kept.
    if (panelList_ && PanelUnchanged(stripWidth, framebufferHeight)) {
        // Kept upside down in GL's terms, which is the window's own row order: a plain copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, panelFramebuffer_);
        glBlitFramebuffer(0, framebufferHeight, stripWidth, 0, stripLeft, 0, stripLeft + stripWidth,
                          framebufferHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return;
    }
    ClearArea(stripLeft, 0, stripWidth, framebufferHeight);
    // A frame in which BeginPanel was not called leaves the strip grey.
    if (!panelList_) return;
    ImGui_ImplOpenGL3_RenderDrawData(SelectDrawLists(true));
    KeepPanel(stripLeft, stripWidth, framebufferHeight);
}

bool PlayWindow::BeginPanel(const char* title) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x - kPanelWidth, 0));
    ImGui::SetNextWindowSize(ImVec2(kPanelWidth, display.y));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    // The draw list is recorded even when Begin returns false, because Present needs it to tell
    // the panel from the overlay.
    const bool open = ImGui::Begin(title, nullptr, flags);
    panelList_ = ImGui::GetWindowDrawList();
    return open;
}

bool PlayWindow::PanelUnchanged(int stripWidth, int stripHeight) {
    // Always refills panelNow_, which KeepPanel then takes as the kept description; an empty kept
    // description never matches.
    DescribeDrawList(*panelList_, &panelNow_);
    return stripWidth == keptWidth_ && stripHeight == keptHeight_ && !panelKept_.empty() &&
           panelNow_ == panelKept_;
}

void PlayWindow::KeepPanel(int stripLeft, int stripWidth, int stripHeight) {
    // The texture is reallocated only when the strip's size changes.
    if (stripWidth != keptWidth_ || stripHeight != keptHeight_) {
        if (!panelTexture_) glGenTextures(1, &panelTexture_);
        glBindTexture(GL_TEXTURE_2D, panelTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, stripWidth, stripHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (!panelFramebuffer_) glGenFramebuffers(1, &panelFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, panelFramebuffer_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, panelTexture_, 0);
        keptWidth_ = stripWidth;
        keptHeight_ = stripHeight;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, panelFramebuffer_);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // Copies the strip from the window into the texture, flipped in y.
        glBlitFramebuffer(stripLeft, 0, stripLeft + stripWidth, stripHeight, 0, stripHeight, stripWidth, 0,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (complete) {
        panelKept_.swap(panelNow_);  // described by PanelUnchanged this frame
    } else {
        // Without a complete framebuffer nothing is kept, so the next frame renders the panel
        // afresh.
        panelKept_.clear();
    }
}

bool PlayWindow::KeyPressed(int glfwKey) const {
    // A press is ignored while ImGui has a text field taking typing.
    return !ImGui::GetIO().WantTextInput &&
           std::find(pressed_.begin(), pressed_.end(), glfwKey) != pressed_.end();
}

}  // namespace ffhost
