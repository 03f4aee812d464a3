#pragma once
// What the save dialog shows on the text console, as the editor's save
// tests expect it: the row it asks on, the blanks that pad its lines, and
// its two endings.

#include <cstdint>
#include <string>

namespace tarvell::testing::save_dialog {

inline constexpr std::int16_t PROMPT_ROW = 23;
inline const std::string BLANKS_21(21, ' ');
inline const std::string BLANKS_22(22, ' ');
inline const std::string BLANKS_27(27, ' ');
inline const std::string SAVED = "Saved.Hit any key          ";
inline const std::string SAVE_FAILED = "Save failed.Hit any key    ";

} // namespace tarvell::testing::save_dialog
