/*
 * Supplies the program's entry point, which creates and runs the editor application.
 */
#include "editor/gui/EditorApp.h"

wxIMPLEMENT_APP(qvx::editor::EditorApp);
