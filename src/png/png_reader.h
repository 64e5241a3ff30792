// LoadPNG: the program's own PNG reader. Reads a file chunk by chunk, keeps the header,
// palette, transparency and ancillary results as properties, and after IEND decodes the image
// into the bitmap module's current bitmap and draws it into the picture box. Plain C++, no Qt.
#pragma once

#include "png/inflate.h"
#include "png/picture_surface.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace png {

// Images refused before anything is allocated for them (a 64-megapixel photo still opens).
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 26;
inline constexpr std::int64_t kMaxInflateSize = std::int64_t(1) << 30;

class LoadPNG {
public:
    // Reads, decodes and draws the file; always 0, the outcome is in ErrorNumber.
    int OpenPNG(const std::string &filename);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Bitdepht() const { return m_bitDepth; }
    int ColorType() const { return m_colorType; }
    int Compression() const { return m_compression; }
    int Filter() const { return m_filter; }
    int Interlacing() const { return m_interlacing; }
    // 0 read up to IEND, 1 no PNG signature, 3 a chunk reaches the end of the file,
    // 4 IEND without image data.
    int ErrorNumber() const { return m_errorNumber; }
    bool HaveAlpha() const { return m_haveAlpha; }
    bool HaveTransparence() const { return m_haveTransparence; }
    void SetTrans(bool on) { m_setTrans = on; }
    void SetAlpha(bool on) { m_setAlpha = on; }
    bool HasBKGDChunk() const { return m_hasBkgd; }
    int BkgdColor() const { return m_bkgdColor; }
    // Keyword, NUL, text, NUL for each tEXt (zTXt) chunk; bytes as in the file.
    const std::string &Text() const { return m_text; }
    const std::string &zText() const { return m_zText; }
    const std::string &ModiTime() const { return m_modiTime; }
    double gama() const { return m_gamma / 100000.0; }
    void BackgroundPicture(PictureSurface *surface) { m_background = surface; }
    void SetOwnBkgndColor(bool ownBkgndOn, int backColor = 0)
    {
        m_ownBkgndOn = ownBkgndOn;
        m_ownBkgndColor = backColor;
    }
    void PicBox(PictureSurface *surface) { m_picBox = surface; }
    void SetToBkgrnd(bool setToBG, int x = 0, int y = 0)
    {
        m_setToBG = setToBG;
        x_ = x;
        y_ = y;
    }

    // The same as OpenPNG on the bytes of a file held in memory.
    int OpenPNGBytes(std::span<const std::uint8_t> file);

    // The last image was refused: too large (nothing allocated for it), or the memory for
    // reading or decoding it ran out. Nothing was drawn.
    bool Refused() const { return m_refused; }

private:
    int openGuarded(const std::function<std::span<const std::uint8_t>()> &bytes);
    int open(std::span<const std::uint8_t> file);
    std::size_t imageDataSize() const;
    void resetForFile();
    void readIHDR(std::span<const std::uint8_t> d);
    void readBKGD();
    void readZTXT(std::span<const std::uint8_t> d);
    void readTIME(std::span<const std::uint8_t> d);
    void DecodeImage();

    // The IDAT chunks' data as they lie in the file's bytes, which m_file holds when the file
    // was read from disk.
    std::vector<std::span<const std::uint8_t>> m_imageData;
    PixelBuffer m_file;
    std::vector<std::uint8_t> m_palette, m_transparency, m_background_data;
    Inflater m_inflater;
    int m_depthOverride = 0;
    int m_width = 0, m_height = 0, m_bitDepth = 0, m_colorType = 0, m_compression = 0, m_filter = 0,
        m_interlacing = 0;
    int m_errorNumber = 0;
    bool m_setAlpha = false, m_haveAlpha = false, m_haveTransparence = false, m_setTrans = false;
    bool m_hasBkgd = false;
    int m_bkgdColor = 0;
    std::string m_text, m_zText, m_modiTime;
    std::int32_t m_gamma = 0;
    int x_ = 0, y_ = 0;
    PictureSurface *m_background = nullptr;
    bool m_ownBkgndOn = false;
    int m_ownBkgndColor = 0;
    PictureSurface *m_picBox = nullptr;
    bool m_setToBG = false;
    bool m_refused = false;

    friend struct DecodeAccess;
};

} // namespace png
