/*
 * Passes the command line on; RecorderMain's result becomes the exit status.
 */
#include "recorder/RecorderMain.h"

int main(int argc, char** argv)
{
    return qvx::app::RecorderMain(argc, argv);
}
