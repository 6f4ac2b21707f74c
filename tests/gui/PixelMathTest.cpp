// The pixel arithmetic: the fast rows (four pixels at a time, and the shortcuts
// for opaque and clear pixels) give exactly what their scalar twins give.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "platform/gui/PixelMath.h"

namespace {

enum class Alphas { Opaque, Clear, Partly, Mixed };
const char* const kAlphaNames[] = {"opaque", "clear", "partly transparent", "mixed"};

uint32_t Alpha(Alphas kind, std::mt19937& random) {
    switch (kind) {
        case Alphas::Opaque: return 255;
        case Alphas::Clear: return 0;
        case Alphas::Partly: return static_cast<uint32_t>(1 + random() % 254);
        case Alphas::Mixed: break;
    }
    const uint32_t pick[] = {0, 255, static_cast<uint32_t>(random() & 0xFF)};
    return pick[random() % 3];
}

// Plain pixels, or premultiplied ones (no channel above the alpha) as an icon's are.
std::vector<uint32_t> Pixels(size_t count, Alphas kind, bool premultiplied, std::mt19937& random) {
    std::vector<uint32_t> pixels(count);
    for (uint32_t& pixel : pixels) {
        const uint32_t alpha = Alpha(kind, random);
        pixel = alpha << 24;
        for (int shift : {16, 8, 0})
            pixel |= static_cast<uint32_t>(premultiplied ? random() % (alpha + 1) : random() & 0xFF) << shift;
    }
    return pixels;
}

}  // namespace

TEST(PixelMath, FastRowsGiveWhatTheirScalarTwinsGive) {
    std::mt19937 random(21);
    using Row =
        std::function<void(const std::vector<uint32_t>& source, std::vector<uint32_t>& dest, int count)>;
    const struct {
        const char* what;
        Row fast, scalar;
        bool premultiplied;  // the source
    } rows[] = {
        {"blend", [](auto& s, auto& d, int n) { pixelmath::BlendRow(s.data(), d.data(), n); },
         [](auto& s, auto& d, int n) { pixelmath::BlendRowScalar(s.data(), d.data(), n); }, true},
        // The source holds the two rows one after the other, 2 n pixels each.
        {"halve",
         [](auto& s, auto& d, int n) { pixelmath::HalveRow(s.data(), s.data() + 2 * n, d.data(), n); },
         [](auto& s, auto& d, int n) { pixelmath::HalveRowScalar(s.data(), s.data() + 2 * n, d.data(), n); },
         false},
    };
    for (const auto& row : rows) {
        for (int count = 0; count <= 19; ++count) {  // whole groups of four and every tail
            for (int s = 0; s < 4; ++s) {
                for (int d = 0; d < 4; ++d) {
                    const auto source = Pixels(4 * count, Alphas(s), row.premultiplied, random);
                    const auto dest = Pixels(count, Alphas(d), false, random);
                    auto fast = dest, scalar = dest;
                    row.fast(source, fast, count);
                    row.scalar(source, scalar, count);
                    EXPECT_EQ(fast, scalar) << row.what << " of " << count << ": " << kAlphaNames[s]
                                            << " over " << kAlphaNames[d];
                }
            }
        }
    }
}
