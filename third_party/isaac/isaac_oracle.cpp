#include "isaac_oracle.h"

namespace oracle {

namespace {

// ind(mm, x): the word of mm at byte offset x, masked to the table.
inline std::uint32_t ind(const std::uint32_t* mm, std::uint32_t x)
{
    return mm[(x >> 2) & (RandSiz - 1)];
}

// clang-format off
#define RNGSTEP(mix)                                      \
    do {                                                  \
        x = *m;                                           \
        a = (a ^ (mix)) + *(m2++);                        \
        *(m++) = y = ind(mm, x) + a + b;                  \
        *(r++) = b = ind(mm, y >> RandSizL) + x;          \
    } while (0)

#define MIX(a, b, c, d, e, f, g, h)   \
    do {                              \
        a ^= b << 11; d += a; b += c; \
        b ^= c >> 2;  e += b; c += d; \
        c ^= d << 8;  f += c; d += e; \
        d ^= e >> 16; g += d; e += f; \
        e ^= f << 10; h += e; f += g; \
        f ^= g >> 4;  a += f; g += h; \
        g ^= h << 8;  b += g; h += a; \
        h ^= a >> 9;  c += h; a += b; \
    } while (0)

} // namespace

void isaac(RandCtx* ctx)
{
    std::uint32_t a, b, x, y, *m, *mm, *m2, *r, *mend;
    mm = ctx->randmem;
    r = ctx->randrsl;
    a = ctx->randa;
    b = ctx->randb + (++ctx->randc);
    for (m = mm, mend = m2 = m + (RandSiz / 2); m < mend;) {
        RNGSTEP(a << 13);
        RNGSTEP(a >> 6);
        RNGSTEP(a << 2);
        RNGSTEP(a >> 16);
    }
    for (m2 = mm; m2 < mend;) {
        RNGSTEP(a << 13);
        RNGSTEP(a >> 6);
        RNGSTEP(a << 2);
        RNGSTEP(a >> 16);
    }
    ctx->randb = b;
    ctx->randa = a;
}

void randinit(RandCtx* ctx, bool flag)
{
    std::uint32_t a, b, c, d, e, f, g, h;
    std::uint32_t *m = ctx->randmem, *r = ctx->randrsl;
    ctx->randa = ctx->randb = ctx->randc = 0;
    a = b = c = d = e = f = g = h = 0x9e3779b9; // the golden ratio

    for (int i = 0; i < 4; ++i) // scramble it
        MIX(a, b, c, d, e, f, g, h);

    if (flag) {
        // the contents of randrsl are the seed
        for (int i = 0; i < RandSiz; i += 8) {
            a += r[i];     b += r[i + 1]; c += r[i + 2]; d += r[i + 3];
            e += r[i + 4]; f += r[i + 5]; g += r[i + 6]; h += r[i + 7];
            MIX(a, b, c, d, e, f, g, h);
            m[i] = a;     m[i + 1] = b; m[i + 2] = c; m[i + 3] = d;
            m[i + 4] = e; m[i + 5] = f; m[i + 6] = g; m[i + 7] = h;
        }
        // a second pass, so that all of the seed affects all of randmem
        for (int i = 0; i < RandSiz; i += 8) {
            a += m[i];     b += m[i + 1]; c += m[i + 2]; d += m[i + 3];
            e += m[i + 4]; f += m[i + 5]; g += m[i + 6]; h += m[i + 7];
            MIX(a, b, c, d, e, f, g, h);
            m[i] = a;     m[i + 1] = b; m[i + 2] = c; m[i + 3] = d;
            m[i + 4] = e; m[i + 5] = f; m[i + 6] = g; m[i + 7] = h;
        }
    } else {
        for (int i = 0; i < RandSiz; i += 8) {
            MIX(a, b, c, d, e, f, g, h);
            m[i] = a;     m[i + 1] = b; m[i + 2] = c; m[i + 3] = d;
            m[i + 4] = e; m[i + 5] = f; m[i + 6] = g; m[i + 7] = h;
        }
    }

    isaac(ctx);             // the first set of results
    ctx->randcnt = RandSiz; // all of it still to hand out
}

#undef RNGSTEP
#undef MIX
// clang-format on

} // namespace oracle
