/*
 * Holds the viewer's keys and mouse actions as plain text for display. It binds none of them, so a
 * shortcut changed elsewhere needs its row changed here too. The main window's keys dialog escapes
 * the rows and lays them out in this order, so markup in them would show as text.
 */
#include "KeyTable.h"

namespace vornis {

const std::vector<KeyTable::Row>& KeyTable::rows() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Where an action spans two literals they are joined as they stand: the space ending the
  // first keeps the words apart.
  static const std::vector<Row> table = {
      {"pointer over a child", "highlight it: its name and figures in the status bar and tooltip"},
      {"pointer over another node",
       "outline it in grey: its path and figures in the status bar and tooltip"},
      {"click", "re-centre on the highlighted child or the outlined node (one flight)"},
      {"Tab, Shift+Tab", "highlight the next, previous child, left to right, as the pointer does"},
      {"Return", "re-centre on the highlighted child"},
      {"Backspace, Ctrl+click, Alt+Up", "up one level"},
      {"Home, Alt+Home", "back to the root"},
      {"click on a green box of the depth bar", "re-centre on that level's node"},
      {"Alt+Left, the mouse's back button", "back to where you were before"},
      {"Alt+Right, the mouse's forward button", "forward again"},
      {"wheel, +, -", "zoom"},
      {"arrows, drag", "pan"},
      {"right click, Menu",
       "the node's menu: copy its path or name; for a folder, open it or "
       "show it in the file manager"},
      {"Ctrl+C", "copy the path of the hovered node, else of the centre"},
      {"Ctrl+Shift+C", "copy its name"},
      {"Ctrl+F", "find a node by a part of its name"},
      {"Up, Down, Return, Escape", "in the search: choose a match, go to it, close"},
      {"F3, Shift+F3", "go to the next, previous match, in tree order"},
      {"Ctrl+L", "go to a path"},
      {"F9", "show or hide the list of the central node's children"},
      {"F5", "read the input again, keeping your place"},
      {"Ctrl+0", "fit the whole tree in the view"},
      {"F11", "full screen"},
      {"Ctrl+O, Ctrl+Shift+O", "open a file, a folder"},
      {"Ctrl+E", "export the view as an image"},
      {"Ctrl+Q", "quit"},
      {"F1", "this list"},
  };
  return table;
}

}  // namespace vornis
