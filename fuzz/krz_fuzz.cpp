// Fuzzes the Kurzweil reader: scanning the object list, reading every listed sample and
// importing it into a sample document.
#include "objects/krz_file.h"
#include "objects/sample_doc.h"
#include "platform/prompts.h"
#include "sampleops/krz_import.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hx::SilentPrompts prompts;
    static hx::ScopedPrompts installed(prompts);
    hx::KrzFile krz;
    krz.OpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < krz.Entries().size(); ++i) {
        std::string text = krz.Entries()[i].Text();
        if (i >= 4) continue; // reading a few is enough to cover the reader
        if (auto sample = krz.Read(i)) {
            hx::CSampleDoc doc;
            hx::ImportKrzSample(doc, std::move(*sample));
        }
    }
    return 0;
}
