// png_to_bmp: runs a PNG file through the reader as the PNG browser does (transparency and
// alpha blending on, a picture box of one colour as background and target) and writes the
// drawn picture as a BMP file.
//   png_to_bmp [--info] [--back RRGGBB] input.png [output.bmp]
#include "controls/picture_box.h"
#include "png/bitmap_draw.h"
#include "png/png_reader.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes byte by byte because the reader joins keyword and text with NUL bytes, at which a %s
// would stop. A chunk with keyword Title and text Hello prints as Title\0Hello\0.
void printText(const char *name, const std::string &s)
{
    std::printf("%s: ", name);
    for (char c : s) {
        if (c == '\0')
            std::fputs("\\0", stdout);
        else
            std::putchar(c);
    }
    std::putchar('\n');
}

// Returns 2 for main to pass on, distinct from the 1 of a failed write.
int usage()
{
    std::fputs("usage: png_to_bmp [--info] [--back RRGGBB] input.png [output.bmp]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool info = false;
    int back = 0xFFFFFF; // RGB value
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--info") {
            info = true;
        } else if (a == "--back" && i + 1 < argc) {
            // Swaps red and blue, since the colour value keeps red in the low byte: FF8000 becomes
            // 0x0080FF. Text that is not hexadecimal gives 0, which is black.
            const long rgb = std::strtol(argv[++i], nullptr, 16);
            back = int(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        } else if (input.empty()) {
            input = a;
        } else if (output.empty()) {
            output = a;
        } else {
            return usage();
        }
    }
    // The output name may be left out only with --info, where the printed report is the result.
    if (input.empty() || (output.empty() && !info))
        return usage();

    controls::PictureBox box;
    box.setBackColor(back);
    box.Cls();
    png::useMessageBoxes();
    png::BrowserRead read(&box);
    read.open(input);
    const png::LoadPNG &loader = read.loader();

    if (info) {
        std::printf("ErrorNumber: %d\n", loader.ErrorNumber());
        std::printf("Size: %d x %d, depth %d, colour type %d, interlacing %d\n", loader.Width(),
                    loader.Height(), loader.Bitdepht(), loader.ColorType(), loader.Interlacing());
        std::printf("HaveAlpha: %d HaveTransparence: %d HasBKGDChunk: %d BkgdColor: %d\n", loader.HaveAlpha(),
                    loader.HaveTransparence(), loader.HasBKGDChunk(), loader.BkgdColor());
        printText("Text", loader.Text());
        printText("zText", loader.zText());
        printText("ModiTime", loader.ModiTime());
        std::printf("gama: %g\n", loader.gama());
        // Running out of memory sets Refused but leaves ErrorNumber at 0, so the number printed
        // above cannot tell such an image from one that was read.
        if (loader.Refused())
            std::puts("The image is too large to be decoded.");
    }
    // Saving does not depend on ErrorNumber: the box's picture is written whatever the reader
    // reported, and the exit status tells only whether the write succeeded. The format is given by
    // name, so the output's extension does not matter.
    if (!output.empty() &&
        !box.Picture().convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(output), "BMP")) {
        std::fprintf(stderr, "png_to_bmp: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
