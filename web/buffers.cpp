#include "buffers.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <exception>

namespace web {

std::string Input;
std::string Output;

} // namespace web

extern "C" {

// Room for `length` bytes of a file; null when there is no memory for them.
EMSCRIPTEN_KEEPALIVE char* qv_input(std::size_t length)
{
    try {
        web::Input.assign(length, '\0');
        return web::Input.data();
    } catch (const std::exception&) {
        web::Input.clear();
        web::Input.shrink_to_fit();
        return nullptr;
    }
}

// The input's bytes as they are now (after an import, the list).
EMSCRIPTEN_KEEPALIVE const char* qv_input_data()
{
    return web::Input.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qv_input_length()
{
    return web::Input.size();
}

// Lets the input's memory go once the page is done with it.
EMSCRIPTEN_KEEPALIVE void qv_drop_input()
{
    web::Input.clear();
    web::Input.shrink_to_fit();
}

// The length of the text last asked for.
EMSCRIPTEN_KEEPALIVE std::size_t qv_output_length()
{
    return web::Output.size();
}

} // extern "C"
