// The settings file "vlf_bsc_env.vle": what parses must write back and
// parse again to the same bytes.
#include "fuzz_input.h"
#include "shell/app/settings_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::SetUpOnce();
    CVorlanSettings settings;
    settings.SetDefaultSettings();
    if (ParseSettings(std::vector<uint8_t>(data, data + size), settings) != SettingsParseResult::Ok)
        return 0;
    const std::vector<uint8_t> again = SerializeSettings(settings);
    CVorlanSettings copy;
    copy.SetDefaultSettings();
    if (ParseSettings(again, copy) != SettingsParseResult::Ok || SerializeSettings(copy) != again)
        std::abort();
    return 0;
}
