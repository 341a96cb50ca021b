/*
 * Creates an offscreen OpenGL 4.1 core-profile context on Windows. It registers a window class
 * once, makes a hidden 64×64 window, and gives that window's device context an RGBA pixel format
 * with double buffering, depth and stencil. A throwaway legacy context yields
 * wglCreateContextAttribsARB, which builds the real context, optionally sharing objects with
 * another GLContext. Impl owns the window, device context and rendering context, and every early
 * return in Create lets Impl's destructor free whatever was already made. On success the new
 * context is left current on the calling thread, with GLEW loaded if asked.
 */
#include <GL/glew.h>
#include <GL/wglew.h>
#include <windows.h>

#include <mutex>

#include "GLContext.h"
#include "GlewLoader.h"
#include "WindowsError.h"

namespace host {
namespace {

constexpr wchar_t kWindowClass[] = L"OrvHostGLWindow";

// Reads the thread's last Windows error, so it must run straight after the failing call, before
// any other API call can overwrite that error.
std::string WindowsErrorText(const char* what) {
    return std::string(what) + " failed: " + platform::LastErrorText();
}

// A WGL context needs a device context with a pixel format, and so a window; it is never shown.
bool RegisterWindowClassOnce(std::string* error) {
    // call_once makes the registration run once per process even when contexts are created from
    // several threads; the outcome stays cached in `registered` for all later calls.
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        // CS_OWNDC gives each window a private device context, so the pixel format set on it stays
        // in place for as long as the window lives.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        // A class already registered under this name in the module counts as success, so the
        // hidden windows can still be created.
        registered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    });
    if (!registered) *error = WindowsErrorText("RegisterClassExW for the hidden GL window");
    return registered;
}

bool SetOpenGLPixelFormat(HDC dc, std::string* error) {
    PIXELFORMATDESCRIPTOR wanted = {};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.cAlphaBits = 8;
    wanted.cDepthBits = 24;
    wanted.cStencilBits = 8;
    wanted.iLayerType = PFD_MAIN_PLANE;
    // ChoosePixelFormat returns the index of the closest format the driver offers, which may not
    // match every field requested; 0 means no format at all.
    const int format = ChoosePixelFormat(dc, &wanted);
    if (format == 0) {
        *error = WindowsErrorText("ChoosePixelFormat for an OpenGL window format");
        return false;
    }
    PIXELFORMATDESCRIPTOR chosen = {};
    // Fills `chosen` with the real description of that index, which is what gets passed to
    // SetPixelFormat.
    DescribePixelFormat(dc, format, sizeof chosen, &chosen);
    // A window's pixel format can be set only once, which is one reason each context gets a fresh
    // window.
    if (!SetPixelFormat(dc, format, &chosen)) {
        *error = WindowsErrorText("SetPixelFormat");
        return false;
    }
    return true;
}

// wglCreateContextAttribsARB is only reachable through a current legacy context.
PFNWGLCREATECONTEXTATTRIBSARBPROC LoadCreateContextAttribs(HDC dc, std::string* error) {
    // wglGetProcAddress answers only while some context is current, so a plain context is made
    // current just long enough for the lookup.
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy) {
        *error = WindowsErrorText("wglCreateContext for the bootstrap context");
        return nullptr;
    }
    PFNWGLCREATECONTEXTATTRIBSARBPROC createContextAttribs = nullptr;
    if (wglMakeCurrent(dc, legacy)) {
        createContextAttribs = reinterpret_cast<PFNWGLCREATECONTEXTATTRIBSARBPROC>(
            reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
        // Unbinds and then deletes the bootstrap context, so this function leaves no context
        // current on the calling thread, whatever was current there before.
        wglMakeCurrent(nullptr, nullptr);
    }
    wglDeleteContext(legacy);
    if (!createContextAttribs)
        *error = "the OpenGL driver offers no wglCreateContextAttribsARB (WGL_ARB_create_context)";
    return createContextAttribs;
}

HGLRC CreateCoreContext(HDC dc, HGLRC shareWith, std::string* error) {
    const PFNWGLCREATECONTEXTATTRIBSARBPROC createContextAttribs = LoadCreateContextAttribs(dc, error);
    if (!createContextAttribs) return nullptr;
    // Attribute name and value pairs closed by a 0: major version 4, minor 1, core profile.
    const int attributes[] = {
        WGL_CONTEXT_MAJOR_VERSION_ARB,    4, WGL_CONTEXT_MINOR_VERSION_ARB, 1, WGL_CONTEXT_PROFILE_MASK_ARB,
        WGL_CONTEXT_CORE_PROFILE_BIT_ARB, 0,
    };
    // With a non-null `shareWith`, the new context shares textures, buffers and other shareable
    // objects with that context.
    HGLRC context = createContextAttribs(dc, shareWith, attributes);
    if (!context) *error = WindowsErrorText("wglCreateContextAttribsARB for OpenGL 4.1 core");
    return context;
}

}  // namespace

struct GLContext::Impl {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;

    // Each member is null-checked because Create may give up after building only some of them. The
    // context is unbound and deleted first, then the device context is released and the window
    // destroyed.
    ~Impl() {
        if (context) {
            if (wglGetCurrentContext() == context) wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(context);
        }
        if (dc) ReleaseDC(window, dc);
        if (window) DestroyWindow(window);
    }
};

std::unique_ptr<GLContext> GLContext::Create(std::string* error, Glew glew, const GLContext* shareWith) {
    std::string ignored;
    // A null `error` is allowed: messages then go into a local string and are dropped.
    std::string& message = error ? *error : ignored;
    if (!RegisterWindowClassOnce(&message)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->window =
        CreateWindowExW(0, kWindowClass, L"ffhost", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                        0, 0, 64, 64, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!impl->window) {
        message = WindowsErrorText("CreateWindowExW for the hidden GL window");
        return nullptr;
    }
    impl->dc = GetDC(impl->window);
    if (!impl->dc) {
        message = WindowsErrorText("GetDC of the hidden GL window");
        return nullptr;
    }
    if (!SetOpenGLPixelFormat(impl->dc, &message)) return nullptr;
    impl->context = CreateCoreContext(impl->dc, shareWith ? shareWith->impl_->context : nullptr, &message);
    if (!impl->context) return nullptr;
    // Wrapped into a GLContext before MakeCurrent so that the failure path below frees everything
    // through GLContext's destructor.
    auto created = std::make_unique<GLContext>(std::move(impl));
    if (!created->MakeCurrent()) {
        message = WindowsErrorText("wglMakeCurrent");
        return nullptr;
    }
    // GLEW is loaded only now, with the new context current.
    if (glew == Glew::Load && !InitialiseGlewOnce(&message)) return nullptr;
    return created;
}

GLContext::GLContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GLContext::~GLContext() = default;

// Binds this context to the calling thread; returns false if wglMakeCurrent fails.
bool GLContext::MakeCurrent() { return wglMakeCurrent(impl_->dc, impl_->context) != FALSE; }

// Unbinds whatever context is current on the calling thread, not just this one.
bool GLContext::ReleaseCurrent() { return wglMakeCurrent(nullptr, nullptr) != FALSE; }

// The HGLRC handed back as an untyped pointer.
void* GLContext::Native() const { return impl_->context; }

}  // namespace host
