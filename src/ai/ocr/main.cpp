// Reads one image (PNG) on standard input and writes the text that tesseract recognises
// in it, in English, as UTF-8 on standard output. Exit status: 0 when recognition ran
// (also when it found no text), 1 when the input is not an image, 2 when the recognition
// model cannot be loaded. Messages of the libraries go to standard error.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A picture of at most 1024 by 1024 pixels is far smaller; more is not an image we sent.
constexpr size_t maxInputBytes = 64u << 20;

bool readAll(FILE *in, std::vector<unsigned char> &data)
{
    unsigned char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (data.size() + got > maxInputBytes)
            return false;
        data.insert(data.end(), chunk, chunk + got);
    }
    return !ferror(in);
}

} // namespace

int main()
{
    setMsgSeverity(L_SEVERITY_NONE);
    std::vector<unsigned char> data;
    if (!readAll(stdin, data) || data.empty())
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
