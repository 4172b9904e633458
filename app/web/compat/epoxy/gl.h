// The renderer includes <epoxy/gl.h> for desktop OpenGL 3.3; in the browser the same calls are WebGL 2's
// OpenGL ES 3.0. Only the web build puts this folder on its include path.
#pragma once
#include <GLES3/gl3.h>
