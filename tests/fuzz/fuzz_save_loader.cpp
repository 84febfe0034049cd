// libFuzzer target: the save loader. Any text either loads or is refused with
// an error; what loads saves to a text that loads to the same record, and the
// record's price and slot queries stay within their tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/state/game_constants.h"
#include "game/state/save_data_progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto record = ParseSaveText(text);
    if (!record) return 0;
    const std::string saved = ToJson(*record).dump(4);
    auto again = ParseSaveText(saved);
    if (!again || ToJson(*again).dump(4) != saved) std::abort();  // a save it will not read
    for (int level = 0; level < 4; ++level) {
        record->selectedLevel = level;
        (void)record->GetInvestmentCash();
        (void)record->GetMergeMachinePrice();
        (void)record->GetAddMachineCash();
        (void)record->GetNextLevelPrice();
        for (int type = -1; type <= LevelsData::kMachineTypes; ++type) {
            (void)record->GetFirstMachineIndex(type);
            (void)record->GetLastMachineIndex(type);
        }
        (void)record->CanMergeMachines(LevelsData::kMachineTypes);
    }
    return 0;
}
