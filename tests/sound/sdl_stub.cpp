// Stands in for libSDL2-2.0.so.0 in test_no_sdl: a library of that name
// that holds none of SDL's functions.
extern "C" int quillovar_not_sdl()
{
    return 0;
}
