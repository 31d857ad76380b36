// quorvantile-reader: reads or draws one document in a process of its own, so that a
// hostile document costs at most this process, within the time and memory limits its
// parent set, and never the application.
//
//   quorvantile-reader image-text      an image (PNG) on standard input; writes the text
//                                      that tesseract recognises in it, in English
//   quorvantile-reader pdf-text PAGES  a PDF file as standard input (a file, not a pipe);
//                                      writes the text of its first PAGES pages, each
//                                      followed by a form feed, as soon as it is read
//   quorvantile-reader pdf-layout WIDTH FIRST COUNT
//   quorvantile-reader pdf-pages WIDTH FIRST COUNT
//                                      a PDF file as standard input; writes "pages N"
//                                      and, for pdf-layout only, the size of every page
//                                      in points as it is shown (turned by the page's
//                                      rotation), "size W H" a line each; then draws the
//                                      pages FIRST to FIRST + COUNT - 1 (those that exist)
//                                      WIDTH pixels wide (narrower where a page would
//                                      exceed 4 million pixels), each as a line
//                                      "page I W H" followed by W x H pixels of four bytes
//                                      (0xAARRGGBB in the machine's byte order), or as
//                                      "page I 0 0" alone when it cannot be drawn
//
// Text is written as UTF-8 on standard output. Exit status: 0 when the document was read
// (also when it holds no text), 1 when the input is not such a document (a damaged PDF),
// 2 when the recognition model cannot be loaded, 3 on a wrong command line, 4 when memory
// ran out (under the parent's limit), 5 when the PDF is locked with a password. Messages
// of the libraries are silenced.
#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A picture of at most 1024 by 1024 pixels is far smaller; more is not an image we sent.
constexpr size_t maxImageBytes = 64u << 20;

bool readAll(FILE *in, std::vector<unsigned char> &data, size_t limit)
{
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (data.size() + got > limit)
            return false;
        data.insert(data.end(), chunk, chunk + got);
    }
    return !ferror(in);
}

int imageText()
{
    setMsgSeverity(L_SEVERITY_NONE);
    std::vector<unsigned char> data;
    if (!readAll(stdin, data, maxImageBytes) || data.empty())
        return 1;
    Pix *pix = pixReadMem(data.data(), data.size());
    if (!pix)
        return 1;

    int status = 0;
    {
        tesseract::TessBaseAPI api;
        // The network model only: the legacy engine's data is not needed and not loaded.
        if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
            status = 2;
        } else {
            api.SetPageSegMode(tesseract::PSM_AUTO);
            api.SetImage(pix);
            const std::unique_ptr<char[]> text(api.GetUTF8Text());
            if (text)
                fputs(text.get(), stdout);
            api.End();
        }
    }
    pixDestroy(&pix);
    if (fflush(stdout) != 0)
        return 1;
    return status;
}

constexpr int notADocument = 1;
constexpr int lockedPdf = 5;

// The PDF on standard input, or none when it is not one (`status` notADocument) or is
// locked with a password (`status` lockedPdf). A damaged file that can be mended only
// gives less: the library's messages are silenced.
std::unique_ptr<poppler::document> standardInputPdf(int &status)
{
    poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
    // The parent opened the file as standard input; opened again through its descriptor it
    // can be read at any offset, as the parser needs.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file("/proc/self/fd/0"));
    // A file that asks for a password loads, locked, rather than failing like a damaged one.
    status = !document ? notADocument : document->is_locked() ? lockedPdf : 0;
    if (status != 0)
        document.reset();
    return document;
}

int pdfText(int pages)
{
    int status = 0;
    const std::unique_ptr<poppler::document> document = standardInputPdf(status);
    if (!document)
        return status;
    const int count = std::min(pages, document->pages());
    for (int index = 0; index < count; ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        std::string text;
        if (page) {
            // In reading order, without the spacing that imitates the page's layout.
            const poppler::byte_array utf8 =
                page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
            text.assign(utf8.begin(), utf8.end());
            // The form feed separates pages here.
            std::replace(text.begin(), text.end(), '\f', '\n');
        }
        text += '\f';
        // Each page as soon as it is read: the parent stops when it has enough.
        if (fwrite(text.data(), 1, text.size(), stdout) != text.size() || fflush(stdout) != 0)
            return 1;
    }
    return 0;
}

// A drawn page holds at most this many pixels (16 MB): a page of an odd shape is drawn
// narrower than asked rather than without bound.
constexpr double maxPagePixels = 4'000'000;

bool writeAll(const void *data, size_t size)
{
    return fwrite(data, 1, size, stdout) == size;
}

// The page's size in points as it is shown: the crop box, turned by the page's rotation.
void shownSize(const poppler::page &page, double &width, double &height)
{
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    width = std::abs(box.width());
    height = std::abs(box.height());
    const poppler::page::orientation_enum turn = page.orientation();
    if (turn == poppler::page::landscape || turn == poppler::page::seascape)
        std::swap(width, height);
}

int pdfPages(bool layout, int width, int first, int count)
{
    int status = 0;
    const std::unique_ptr<poppler::document> document = standardInputPdf(status);
    if (!document)
        return status;
    const int pages = document->pages();
    if (fprintf(stdout, "pages %d\n", pages) < 0)
        return 1;
    if (layout) {
        for (int index = 0; index < pages; ++index) {
            const std::unique_ptr<poppler::page> page(document->create_page(index));
            double w = 0, h = 0;
            if (page)
                shownSize(*page, w, h);
            if (fprintf(stdout, "size %.3f %.3f\n", w, h) < 0)
                return 1;
        }
    }
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_hinting);
    renderer.set_image_format(poppler::image::format_argb32);
    const int last = std::min(pages, first + count);
    for (int index = std::max(0, first); index < last; ++index) {
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        poppler::image image;
        if (page) {
            double w = 0, h = 0;
            shownSize(*page, w, h);
            if (w >= 1 && h >= 1) {
                double scale = width / w;
                if (w * scale * h * scale > maxPagePixels)
                    scale = std::sqrt(maxPagePixels / (w * h));
                image = renderer.render_page(page.get(), 72 * scale, 72 * scale);
            }
        }
        const bool drawn = image.is_valid() && image.format() == poppler::image::format_argb32;
        const int w = drawn ? image.width() : 0;
        const int h = drawn ? image.height() : 0;
        if (fprintf(stdout, "page %d %d %d\n", index, w, h) < 0)
            return 1;
        for (int y = 0; y < h; ++y) {
            if (!writeAll(image.const_data() + size_t(y) * size_t(image.bytes_per_row()), size_t(w) * 4))
                return 1;
        }
        // Each page as soon as it is drawn.
        if (fflush(stdout) != 0)
            return 1;
    }
    return fflush(stdout) == 0 ? 0 : 1;
}


} // namespace

// A whole number from the command line within [low, high], or -1.
long argument(const char *text, long low, long high)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && end != text && *end == '\0' && value >= low && value <= high ? value : -1;
}

int main(int argc, char **argv)
{
    // Memory runs out under the parent's address-space limit: poppler aborts then, and new
    // throws. Both end the helper with a status that says so.
    std::set_new_handler([] { _exit(4); });
    std::signal(SIGABRT, [](int) { _exit(4); });

    if (argc == 2 && std::strcmp(argv[1], "image-text") == 0)
        return imageText();
    if (argc == 3 && std::strcmp(argv[1], "pdf-text") == 0) {
        const long pages = argument(argv[2], 0, 1000);
        if (pages >= 0)
            return pdfText(int(pages));
    }
    if (argc == 5 && (std::strcmp(argv[1], "pdf-layout") == 0 || std::strcmp(argv[1], "pdf-pages") == 0)) {
        const long width = argument(argv[2], 1, 8192);
        const long first = argument(argv[3], 0, 100'000'000);
        const long count = argument(argv[4], 0, 1000);
        if (width > 0 && first >= 0 && count >= 0)
            return pdfPages(std::strcmp(argv[1], "pdf-layout") == 0, int(width), int(first), int(count));
    }
    fputs("usage: quorvantile-reader image-text | pdf-text PAGES | pdf-layout WIDTH FIRST COUNT | "
          "pdf-pages WIDTH FIRST COUNT\n",
          stderr);
    return 3;
}
