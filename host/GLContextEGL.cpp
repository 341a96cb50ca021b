/*
 * Builds the Linux version of GLContext from EGL's Mesa surfaceless platform. Every context shares
 * one display, which is reference-counted under a mutex. Create acquires the display, picks a
 * config, makes a 4.1 core context (sharing another when asked), makes it current and loads GLEW.
 * Each step that fails undoes the earlier ones. The destructor unbinds the context if it is
 * current, destroys it and releases the display.
 */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "GLContext.h"
#include "GlewLoader.h"

namespace host {
namespace {

// The surfaceless display is one per process and eglTerminate would destroy every context on
// it, so it is initialised by the first live context and terminated by the last.
struct SharedDisplay {
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
    // The number of live contexts holding the display; 0 means the display is not initialised.
    int users = 0;
};

SharedDisplay& Shared() {
    static SharedDisplay shared;
    return shared;
}

std::string EglErrorText(const char* what) {
    // eglGetError returns the calling thread's most recent error, so this must run straight after
    // the EGL call that failed. Output longer than 96 bytes is cut short.
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return text;
}

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    // strstr may hit a name that is only a prefix of a longer one. Each hit is therefore tested
    // for word boundaries, and the search resumes one character later.
    // "EGL_KHR_no_config_context_x" does not match "EGL_KHR_no_config_context".
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

EGLDisplay OpenSurfacelessDisplay(std::string* error) {
    // The platform extension appears in the client string, which is queried with no display at
    // all.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        *error =
            "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless missing; is Mesa's EGL "
            "installed?)";
        return EGL_NO_DISPLAY;
    }
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *error = "EGL does not provide eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        *error = EglErrorText("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
        return EGL_NO_DISPLAY;
    }
    if (!eglInitialize(display, nullptr, nullptr)) {
        *error = EglErrorText("eglInitialize on the surfaceless display");
        return EGL_NO_DISPLAY;
    }
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!HasExtension(displayExtensions, "EGL_KHR_surfaceless_context")) {
        // The display has already been initialised at this point, so it is terminated before the
        // failure is reported.
        eglTerminate(display);
        *error =
            "the EGL display cannot make a context current without a surface (EGL_KHR_surfaceless_context "
            "missing)";
        return EGL_NO_DISPLAY;
    }
    return display;
}

EGLDisplay AcquireDisplay(std::string* error) {
    SharedDisplay& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // Only the first user opens the display. When opening fails, users stays 0, so the next Create
    // tries again from scratch.
    if (shared.users == 0) {
        shared.display = OpenSurfacelessDisplay(error);
        if (shared.display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    }
    ++shared.users;
    return shared.display;
}

void ReleaseDisplay() {
    SharedDisplay& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    // Must be paired with a successful AcquireDisplay; the last release terminates the display.
    if (--shared.users == 0) {
        eglTerminate(shared.display);
        shared.display = EGL_NO_DISPLAY;
    }
}

// With EGL_KHR_no_config_context the context needs no config at all; otherwise any config that
// renders OpenGL will do, since the context never gets a surface.
bool ChooseConfig(EGLDisplay display, EGLConfig* config, std::string* error) {
    if (HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        *config = EGL_NO_CONFIG_KHR;
        return true;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    // Only the first matching config is taken.
    if (!eglChooseConfig(display, attributes, config, 1, &count) || count < 1) {
        *error = EglErrorText("eglChooseConfig for an OpenGL-renderable config");
        return false;
    }
    return true;
}

EGLContext CreateCoreContext(EGLDisplay display, EGLContext shareWith, std::string* error) {
    // The bound API is per thread and decides what eglCreateContext makes, so it is bound before
    // every creation.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = EglErrorText("eglBindAPI(EGL_OPENGL_API)");
        return EGL_NO_CONTEXT;
    }
    EGLConfig config = nullptr;
    if (!ChooseConfig(display, &config, error)) return EGL_NO_CONTEXT;
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,
        4,
        EGL_CONTEXT_MINOR_VERSION,
        1,
        EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_NONE,
    };
    EGLContext context = eglCreateContext(display, config, shareWith, attributes);
    if (context == EGL_NO_CONTEXT) *error = EglErrorText("eglCreateContext for OpenGL 4.1 core");
    return context;
}

}  // namespace

struct GLContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

std::unique_ptr<GLContext> GLContext::Create(std::string* error, Glew glew, const GLContext* shareWith) {
    // With no `error` given, messages go into a local string, so the helpers below can write to
    // `message` without a null check.
    std::string ignored;
    std::string& message = error ? *error : ignored;
    auto impl = std::make_unique<Impl>();
    impl->display = AcquireDisplay(&message);
    if (impl->display == EGL_NO_DISPLAY) return nullptr;
    impl->context =
        CreateCoreContext(impl->display, shareWith ? shareWith->impl_->context : EGL_NO_CONTEXT, &message);
    if (impl->context == EGL_NO_CONTEXT) {
        // The display was acquired, so it is released here to keep the user count right.
        ReleaseDisplay();
        return nullptr;
    }
    auto created = std::make_unique<GLContext>(std::move(impl));
    // Returning here destroys `created`, whose destructor destroys the context and releases the
    // display. The same cleanup happens when GLEW fails to load.
    if (!created->MakeCurrent()) {
        message = EglErrorText("eglMakeCurrent without a surface");
        return nullptr;
    }
    if (glew == Glew::Load && !InitialiseGlewOnce(&message)) return nullptr;
    return created;
}

GLContext::GLContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GLContext::~GLContext() {
    // The context is unbound only if it is current on this thread, which leaves any other current
    // context as it was.
    if (eglGetCurrentContext() == impl_->context) {
        eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(impl_->display, impl_->context);
    ReleaseDisplay();
}

bool GLContext::MakeCurrent() {
    // The API is bound again because another thread or library may have bound a different one
    // since.
    return eglBindAPI(EGL_OPENGL_API) &&
           eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context);
}

bool GLContext::ReleaseCurrent() {
    return eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// The EGLContext handle as an opaque pointer, to compare with what eglGetCurrentContext returns
// inside the plug-in.
void* GLContext::Native() const { return impl_->context; }

}  // namespace host
