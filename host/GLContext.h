// An OpenGL 4.1 core-profile context that needs no window: EGL on Mesa's surfaceless platform on
// Linux, a hidden WGL window on Windows. Each platform implements this header in its own file.
#pragma once

#include <memory>
#include <string>

namespace host {

class GLContext {
public:
    struct Impl;

    enum class Glew { Load, Leave };

    // Creates a context, makes it current on the calling thread (no default framebuffer: draw
    // into framebuffer objects) and, unless told to leave it, initialises GLEW once per process.
    // Without GLEW the host can make no GL call beyond OpenGL 1.1 itself. On failure returns
    // null and, when `error` is not null, says what failed. Given `shareWith`, the context joins
    // its share group: textures, buffers, programs and samplers are common to both, framebuffers,
    // vertex arrays and queries stay each context's own, as hosts with several windows have them.
    static std::unique_ptr<GLContext> Create(std::string* error, Glew glew = Glew::Load,
                                             const GLContext* shareWith = nullptr);

    explicit GLContext(std::unique_ptr<Impl> impl);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes this context current on the calling thread; false when the window system refuses.
    bool MakeCurrent();
    // Leaves the calling thread with no current context, as a host does before its GL is up.
    bool ReleaseCurrent();

    // The handle a plug-in sees as the current context (eglGetCurrentContext /
    // wglGetCurrentContext) while this context is current.
    void* Native() const;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
