// LoadPNG: the program's own PNG reader. Reads a file chunk by chunk, keeps the header,
// palette, transparency and ancillary results as properties, and after IEND decodes the image
// into the bitmap module's current bitmap and draws it into the picture box. Plain C++, no Qt.
#pragma once

#include "png/inflate.h"
#include "png/picture_surface.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace png {

// Images refused before anything is allocated for them.
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 28;
inline constexpr std::int64_t kMaxInflateSize = std::int64_t(1) << 30;

class LoadPNG {
public:
    // Reads, decodes and draws the file; always 0, the outcome is in ErrorNumber.
    int OpenPNG(const std::string &filename);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Bitdepht() const { return bitDepth_; }
    int ColorType() const { return colorType_; }
    int Compression() const { return compression_; }
    int Filter() const { return filter_; }
    int Interlacing() const { return interlacing_; }
    // 0 read up to IEND, 1 no PNG signature, 3 a chunk reaches the end of the file,
    // 4 IEND without image data.
    int ErrorNumber() const { return errorNumber_; }
    bool HaveAlpha() const { return haveAlpha_; }
    bool HaveTransparence() const { return haveTransparence_; }
    void SetTrans(bool on) { setTrans_ = on; }
    void SetAlpha(bool on) { setAlpha_ = on; }
    bool HasBKGDChunk() const { return hasBkgd_; }
    int BkgdColor() const { return bkgdColor_; }
    // Keyword, NUL, text, NUL for each tEXt (zTXt) chunk; bytes as in the file.
    const std::string &Text() const { return text_; }
    const std::string &zText() const { return zText_; }
    const std::string &ModiTime() const { return modiTime_; }
    double gama() const { return gamma_ / 100000.0; }
    void BackgroundPicture(PictureSurface *surface) { background_ = surface; }
    void SetOwnBkgndColor(bool ownBkgndOn, int backColor = 0)
    {
        ownBkgndOn_ = ownBkgndOn;
        ownBkgndColor_ = backColor;
    }
    void PicBox(PictureSurface *surface) { picBox_ = surface; }
    void SetToBkgrnd(bool setToBG, int x = 0, int y = 0)
    {
        setToBG_ = setToBG;
        x_ = x;
        y_ = y;
    }

    // The same as OpenPNG on the bytes of a file held in memory.
    int OpenPNGBytes(std::span<const std::uint8_t> file);

    // The last image was refused as too large (nothing drawn, nothing allocated).
    bool Refused() const { return refused_; }

    class Source;  // where the file's bytes come from

private:
    int open(Source &src);
    void resetForFile();
    void readIHDR(std::span<const std::uint8_t> d);
    void readBKGD();
    void readZTXT(std::span<const std::uint8_t> d);
    void readTIME(std::span<const std::uint8_t> d);
    void DecodeImage();

    std::vector<std::uint8_t> imageData_, palette_, transparency_, background_data_;
    Inflater inflater_;
    int depthOverride_ = 0;
    int width_ = 0, height_ = 0, bitDepth_ = 0, colorType_ = 0, compression_ = 0, filter_ = 0,
        interlacing_ = 0;
    int errorNumber_ = 0;
    bool setAlpha_ = false, haveAlpha_ = false, haveTransparence_ = false, setTrans_ = false;
    bool hasBkgd_ = false;
    int bkgdColor_ = 0;
    std::string text_, zText_, modiTime_;
    std::int32_t gamma_ = 0;
    int x_ = 0, y_ = 0;
    PictureSurface *background_ = nullptr;
    bool ownBkgndOn_ = false;
    int ownBkgndColor_ = 0;
    PictureSurface *picBox_ = nullptr;
    bool setToBG_ = false;
    bool refused_ = false;

    friend struct DecodeAccess;
};

}  // namespace png
