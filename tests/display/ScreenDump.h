#pragma once
// A text dump of what a display model shows, for tests of the editor and of the decoders
// that play into it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcore/KivString.h"

namespace kivcaptioning::testutil {

// One line per grid row that holds a character: "<row>|<text>", an empty cell before or
// between characters as '.'; rows without characters are left out.
inline std::string DumpWindow(const CaptioningRenderableModelWindow& window) {
  std::vector<CaptioningRenderableModelWindow::RowPtr> rows;
  window.GetRows(rows);
  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r]) continue;
    std::vector<CaptioningRenderableModelRow::CellPtr> cells;
    rows[r]->GetCells(cells);
    kivcore::UTF16String text;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (!cells[c]) continue;
      text.resize(c, u'.');
      text += cells[c]->GetCharacter();
    }
    if (text.empty()) continue;
    out += std::to_string(r);
    out += '|';
    out += kivcore::string::UTF16to8(text);
    out += '\n';
  }
  return out;
}

// Every defined window in slot order: "[<id> shown]" or "[<id> hidden]", then its rows.
inline std::string DumpModel(const CaptioningRenderableModel& model) {
  std::string out;
  for (int id = 0; id < CaptioningRenderableModel::kMaxWindows; ++id) {
    const auto window = model.GetWindow(id);
    if (!window) continue;
    out += '[';
    out += std::to_string(id);
    out += window->GetVisible() ? " shown]\n" : " hidden]\n";
    out += DumpWindow(*window);
  }
  return out;
}

}  // namespace kivcaptioning::testutil
