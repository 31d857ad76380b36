// quorvantile-reader: reads the content of one document for naming by content, in a
// process of its own, so that a hostile document costs at most this process, within the
// time and memory limits its parent set, and never the application.
//
//   quorvantile-reader image-text      an image (PNG) on standard input; writes the text
//                                      that tesseract recognises in it, in English
//   quorvantile-reader pdf-text PAGES  a PDF file as standard input (a file, not a pipe);
//                                      writes the text of its first PAGES pages, each
//                                      followed by a form feed, as soon as it is read
//
// Text is written as UTF-8 on standard output. Exit status: 0 when the document was read
// (also when it holds no text), 1 when the input is not such a document (or a locked
// PDF), 2 when the recognition model cannot be loaded, 3 on a wrong command line.
// Messages of the libraries are silenced.
#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

int pdfText(int pages)
{
    // A damaged file only gives no text.
    poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
    // The parent opened the file as standard input; opened again through its descriptor it
    // can be read at any offset, as the parser needs.
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_file("/proc/self/fd/0"));
    if (!document || document->is_locked())
        return 1;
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

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "image-text") == 0)
        return imageText();
    if (argc == 3 && std::strcmp(argv[1], "pdf-text") == 0) {
        char *end = nullptr;
        const long pages = std::strtol(argv[2], &end, 10);
        if (end && *end == '\0' && pages >= 0 && pages <= 1000)
            return pdfText(int(pages));
    }
    fputs("usage: quorvantile-reader image-text | pdf-text PAGES\n", stderr);
    return 3;
}
