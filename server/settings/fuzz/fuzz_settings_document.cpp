// Reads any bytes as a project document and applies it to a settings record,
// lists and reopens its views; then the document is written and read again,
// which must give the same tree. Built once per document format: the XML
// writer does not give every tree back as it was read, so there the second
// reading only has to succeed.
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/PropertyStore.h"
#include "server/settings/SettingsDocument.h"
#include "server/settings/SettingsTrace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#ifndef QVX_FUZZ_FORMAT
#define QVX_FUZZ_FORMAT Info
#endif

namespace {

constexpr int kFormat = qvx::app::PropertyStore::QVX_FUZZ_FORMAT;

class NoLauncher : public qvx::app::ViewLauncher {
public:
    bool StartView(const qvx::app::LaunchRequest&) override { return false; }
    void QueueView(const qvx::app::LaunchRequest&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        qvx::app::SetSettingsTraceSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    NoLauncher launcher;
    qvx::app::SettingsDocument document(&launcher, kFormat, "/nonexistent");
    if (!document.Store().LoadFromText(text))
        return 0;

    qvx::app::AnalyzerSettings settings;
    settings.SetModel(3);
    settings.ReadFrom(document, "ControlSettings");
    (void)settings.GetSignalNames();
    (void)settings.GetConnectionSummary();
    std::ostringstream listing;
    document.ListChildren("OpenViews", listing);
    document.LaunchView(document.GetString("ViewDefaults"));
    document.ReopenViews();

    settings.WriteTo(document, "ControlSettings");
    qvx::app::PropertyStore again(kFormat);
    if (!again.LoadFromText(document.Store().SaveToText()))
        std::abort();
    if (kFormat == qvx::app::PropertyStore::Info && !(again.Tree() == document.Store().Tree()))
        std::abort();
    return 0;
}
