// The window of `ffhost play`: a GLFW window with its own OpenGL context, Dear ImGui for the
// panel, and the picture laid over its background on the CPU, then copied into the window. The plug-in draws
// in ffhost's headless context; only the finished picture crosses over, so the window's GL never meets the
// plug-in's state. The two contexts take turns on the one thread: the window's is current only while it
// draws.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Arguments.h"
#include "GLContext.h"
#include "Picture.h"

struct GLFWwindow;
struct ImDrawData;
struct ImDrawList;

namespace ffhost {

constexpr int kPanelWidth = 380;

class PlayWindow {
public:
    // Opens the window with room for the picture at its own size and the panel beside it. False,
    // with the reason, when there is no display or no OpenGL 3.3 for it. `headless` is the
    // plug-in's context, released whenever the window's becomes current; it outlives the window.
    static std::unique_ptr<PlayWindow> Open(const std::string& title, FrameSize picture,
                                            const Background& background, host::GLContext* headless,
                                            std::string* error);
    ~PlayWindow();
    PlayWindow(const PlayWindow&) = delete;
    PlayWindow& operator=(const PlayWindow&) = delete;

    bool CloseRequested() const;
    void RequestClose();
    void SetTitle(const std::string& title);
    void ToggleFullscreen();

    // Handles what happened since the last frame; waits up to `seconds` for something first.
    void PollEvents(double seconds);

    // Makes the window's context current, replaces the picture (premultiplied RGBA8 of the size
    // given to Open) and starts the panel's frame: ImGui calls are valid until Present.
    void BeginFrame(const host::Picture& picture);
    // Begins the panel, ImGui's window along the right edge, as ImGui::Begin does (end it with
    // ImGui::End). What it draws is kept and shown again while it stays the same.
    bool BeginPanel(const char* title);
    // Leaves the window's context not current, so that the headless one can be made current
    // between BeginFrame and Present.
    void ReleaseCurrent();
    // Draws the picture and the panel, shows them and leaves the window's context not current.
    // With `screenshot` not null, the finished window is read into it first (RGB8 picture,
    // rows bottom to top, alpha 255).
    void Present(host::Picture* screenshot);

    // A key pressed since the last frame, unless the panel is taking typed text. Each press
    // counts, even one released before the frame began.
    bool KeyPressed(int glfwKey) const;

private:
    PlayWindow(GLFWwindow* window, FrameSize picture, host::GLContext* headless);
    void MakeCurrent();
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int modifiers);
    bool CreateGLObjects(const Background& background, std::string* error);
    // The panel's width in framebuffer pixels.
    int StripWidth(int framebufferWidth) const;
    // This frame's draw lists: the panel's alone, or all but the panel's.
    ImDrawData* SelectDrawLists(bool panel);
    // Copies the picture over its background into the area BeginFrame laid out, in the
    // `areaWidth` pixels left of the panel.
    void DrawPicture(int areaWidth, int framebufferHeight);
    // The panel: drawn by ImGui when it changed, else copied from what was kept of it.
    void DrawPanel(int stripLeft, int stripWidth, int framebufferHeight);
    // Describes this frame's panel into panelNow_ and compares it with the kept one.
    bool PanelUnchanged(int stripWidth, int stripHeight);
    void KeepPanel(int stripLeft, int stripWidth, int stripHeight);

    GLFWwindow* window_;
    FrameSize picture_;
    host::GLContext* headless_;
    std::vector<std::uint8_t> backdrop_;  // BGRA8, made once
    std::vector<std::uint8_t> shown_;     // BGRA8: the picture over the backdrop
    unsigned int texture_ = 0;            // holds shown_
    unsigned int framebuffer_ = 0;        // reads texture_ for the copy into the window
    std::array<float, 4> pictureArea_{};  // left, top, width, height in window units
    // A software rasteriser spends milliseconds a frame drawing the panel's many small shapes; a
    // copy of it, in the framebuffer's own layout, costs a tenth of one.
    const ImDrawList* panelList_ = nullptr;  // this frame's, from BeginPanel
    std::vector<unsigned char> panelKept_;   // commands, vertices and indices of the kept panel
    std::vector<unsigned char> panelNow_;    // the same of this frame's, to compare
    int keptWidth_ = 0;                      // of the kept strip, in framebuffer pixels
    int keptHeight_ = 0;
    unsigned int panelTexture_ = 0;
    unsigned int panelFramebuffer_ = 0;
    std::vector<ImDrawList*> selectedLists_;
    std::unique_ptr<ImDrawData> selection_;
    bool fullscreen_ = false;
    int windowedBounds_[4] = {0, 0, 0, 0};
    std::vector<int> pressed_;  // since the last Present
};

}  // namespace ffhost
