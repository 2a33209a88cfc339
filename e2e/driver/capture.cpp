/*
 * Takes a picture of a window by copying its rectangle from the screen, so anything lying over the
 * window is in the picture too. The pixels go from the screen into a bitmap, from there into
 * 24-bit rows in memory, and then to the file behind two BMP headers. Small owner types free the
 * GDI objects and the file, also when a step throws.
 */
#include "capture.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lockvane::e2e {
namespace {

struct ScreenDc {
    HDC dc = GetDC(nullptr);  // owned: released to the system
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
    ScreenDc() = default;
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
};

// Freed with DeleteDC because it was created; the screen's DC is borrowed and goes back through
// ReleaseDC.
struct MemoryDc {
    HDC dc;  // owned
    explicit MemoryDc(HDC compatible) : dc(CreateCompatibleDC(compatible)) {}
    ~MemoryDc() { DeleteDC(dc); }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
};

struct Bitmap {
    HBITMAP bitmap;  // owned
    Bitmap(HDC compatible, int width, int height)
        : bitmap(CreateCompatibleBitmap(compatible, width, height)) {}
    ~Bitmap() { DeleteObject(bitmap); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
};

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

template <typename T>
void Put(FILE* file, const T& value) {
    fwrite(&value, sizeof value, 1, file);
}

}  // namespace

void SaveWindowImage(HWND window, const std::wstring& path) {
    RECT rect = {};
    if (!GetWindowRect(window, &rect)) throw std::runtime_error("no such window");
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) throw std::runtime_error("the window has no area");

    ScreenDc screen;
    MemoryDc memory(screen.dc);
    // Made to match the screen's DC, since a new memory DC holds a monochrome bitmap and would
    // give a black-and-white picture.
    Bitmap bitmap(screen.dc, width, height);
    const HGDIOBJ previous = SelectObject(memory.dc, bitmap.bitmap);  // not owned
    BitBlt(memory.dc, 0, 0, width, height, screen.dc, rect.left, rect.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a DC, and DeleteObject fails on one
    // that is.
    SelectObject(memory.dc, previous);

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up rows, as BMP files store them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16, a
    // width of 4 needs 12 and gets 12.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    std::vector<unsigned char> pixels(stride * static_cast<size_t>(height));
    if (!GetDIBits(memory.dc, bitmap.bitmap, 0, static_cast<UINT>(height), pixels.data(),
                   reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS)) {
        throw std::runtime_error("could not read the screen");
    }

    std::unique_ptr<FILE, FileCloser> file(_wfopen(path.c_str(), L"wb"));
    if (!file) throw std::runtime_error("could not write the image file");
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42;  // "BM"
    // A 24-bit image has no colour table, so the pixels start right after the headers, at 14 + 40
    // = 54.
    fileHeader.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fileHeader.bfSize = static_cast<DWORD>(fileHeader.bfOffBits + pixels.size());
    header.biSizeImage = static_cast<DWORD>(pixels.size());
    Put(file.get(), fileHeader);
    Put(file.get(), header);
    fwrite(pixels.data(), 1, pixels.size(), file.get());
}

}  // namespace lockvane::e2e
