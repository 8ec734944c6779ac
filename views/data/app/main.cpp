/*
 * Starts the data view: wxIMPLEMENT_APP supplies main and creates the App.
 */
#include "views/data/app/App.h"

wxIMPLEMENT_APP(qvx::app::dataview::App);
