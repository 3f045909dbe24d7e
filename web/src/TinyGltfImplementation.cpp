// The glTF loader's implementation in the web build (the desktop's libtinygltf ships it
// compiled); its image reader and writer are the stb of StbImplementation.c.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
