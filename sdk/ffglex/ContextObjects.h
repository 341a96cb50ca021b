// Framebuffers, vertex arrays and queries belong to the one GL context they were made on: on any
// other context, even one that shares textures and programs with it, their names mean nothing or
// another object, perhaps the host's. When a host moves an instance to another context of the
// share group, or de-instantiates it there, the instance cannot delete them; they are kept here
// for their own context and deleted at the start of the plug-in's next GL call on it. A context
// the plug-in is never called on again takes them with it when the host destroys it.
#pragma once

#include <GL/glew.h>

#include <cstddef>

namespace ffglex {

enum class ContextObject { Texture, Framebuffer, VertexArray, Query };

// Deletes `count` names of one kind now when `context` is current, else keeps them for it.
// Names of 0 are skipped.
void DeleteOnContext(void* context, ContextObject kind, const GLuint* names, std::size_t count);

// Deletes whatever is kept for the current context. Cheap when nothing is kept.
void DeleteKeptForCurrentContext();

// The number of names kept for `context`, for tests and diagnostics.
std::size_t KeptForContext(void* context);

}  // namespace ffglex
