// qvx_protocol as the server starts it: a real process against the test server,
// its windows on the Xvfb display, driven with keys through xdotool. What it does
// is read back from what it publishes: the telegram it follows (the sync pair of
// the current telegram) and the regions it sends (F4).
#include "ProtocolProcess.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>

using namespace qvx::testing;
using namespace qvx::protocol::testing;

namespace {

class QvxProtocol : public ::testing::Test {
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
};

} // namespace

TEST_F(QvxProtocol, FollowsAModbusExchangeJumpsToTelegramsAndReloadsItsTemplate)
{
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    const double characterTime = server.Info().GetCharacterTime();
    const auto characterNs = static_cast<std::uint64_t>(characterTime * 1e9);
    CopyShippedTemplates(server);
    ModbusLine line{server, 1000000, {}};
    line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
    line.Send('B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00}));

    Viewer viewer(server, {"-s", "1", "-m", "2", "-t", "ModbusRtu", "-p", "3"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    // Auto mode: the newest telegram is the current one, and the view publishes it.
    const bool followed = WaitForPublished(server, line.frames[1].first.Number(), line.frames[1].second.Number());
    qvx::guitest::WaitUntil([] { return false; }, std::chrono::milliseconds(500)); // its first paint
    WindowShot(viewer.window, "start");
    ASSERT_TRUE(followed) << PublishedTelegram(server).first << ".." << PublishedTelegram(server).second;

    // The record grows: the view follows to the newest telegram (a bad CRC at the end).
    line.Send('A', Frame({0x01, 0x06, 0x00, 0x10, 0x12, 0x34}));
    line.Send('B', Frame({0x01, 0x86, 0x02}, false));
    ASSERT_TRUE(WaitForPublished(server, line.frames[3].first.Number(), line.frames[3].second.Number()));
    WindowShot(viewer.window, "grown-with-error-box");

    // Goto telegram 2 by its number; F4 sends its region (less one character time).
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+g"));
    std::string dialog = WaitForWindowOf(viewer.Pid(), "Goto telegram");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(TypeTextTo(dialog, "2"));
    WindowShot(dialog, "goto-number");
    ASSERT_TRUE(CloseWithKeys(viewer.Pid(), dialog, "Return"));
    EXPECT_EQ(RegionOfSelection(server, viewer),
              Region(line.frames[1].first.Timestamp() - characterNs, line.frames[1].second.Timestamp()));

    // Goto by time, with a comma: inside the third telegram.
    const std::uint64_t inThird = line.frames[2].first.Timestamp() + 2000000;
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+g"));
    dialog = WaitForWindowOf(viewer.Pid(), "Goto telegram");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(SendKeysTo(dialog, "Tab")); // to the time entry, which chooses the time
    std::string seconds = std::to_string(inThird / 1000000000) + "," + std::to_string(inThird % 1000000000 / 1000);
    while (seconds.size() < 8) // zero-padded microseconds
        seconds.insert(seconds.find(',') + 1, "0");
    ASSERT_TRUE(TypeTextTo(dialog, seconds));
    WindowShot(dialog, "goto-time");
    ASSERT_TRUE(CloseWithKeys(viewer.Pid(), dialog, "Return"));
    EXPECT_EQ(RegionOfSelection(server, viewer),
              Region(line.frames[2].first.Timestamp() - characterNs, line.frames[2].second.Timestamp()))
        << "typed " << seconds;

    // A region of the record shades the rows it touches.
    qvx::common::Region region;
    region.Clear();
    region.Set(static_cast<std::int64_t>(line.frames[0].first.Timestamp()),
               static_cast<std::int64_t>(line.frames[1].first.Timestamp()), 1);
    region.SetDefined(1);
    server.Info().SetRegion(0, region);
    server.PublishSettings();

    // An edit of out only redraws: the captions change, the telegrams stay.
    std::string modbus = ReadFile(TemplateFolder(server) + "/ModbusRtu.qvxtml");
    const std::size_t caption = modbus.find("\"Addr\"");
    ASSERT_NE(caption, std::string::npos);
    modbus.replace(caption, 6, "\"Slave\"");
    WriteTemplate(server, "ModbusRtu", modbus);
    qvx::guitest::WaitUntil([] { return false; }, std::chrono::seconds(2)); // the watch looks twice a second
    WindowShot(viewer.window, "out-edited-with-region");

    // An edit of split cuts the record again: one telegram per byte, the view follows
    // to the last byte.
    const std::size_t split = modbus.find("function split(");
    ASSERT_NE(split, std::string::npos);
    modbus.insert(split, "function split() return STARTED + COMPLETED end\nlocal _unused_split = ");
    modbus.replace(modbus.find("function split(", split + 60), 15, "function(");
    WriteTemplate(server, "ModbusRtu", modbus);
    const std::uint32_t lastByte = line.frames[3].second.Number();
    EXPECT_TRUE(WaitForPublished(server, lastByte, lastByte));
    WindowShot(viewer.window, "split-edited");

    // A template whose out fails shows its line on the error button.
    WriteTemplate(server, "ModbusRtu", modbus + "\nfunction out() error('broken out') end\n");
    qvx::guitest::WaitUntil([] { return false; }, std::chrono::seconds(2));
    WindowShot(viewer.window, "out-error");

    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

TEST_F(QvxProtocol, SyncModeSelectsTheTelegramThatOtherViewsPointAt)
{
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    const auto characterNs = static_cast<std::uint64_t>(server.Info().GetCharacterTime() * 1e9);
    CopyShippedTemplates(server);
    ModbusLine line{server, 1000000, {}};
    line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
    line.Send('B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00}));
    line.Send('A', Frame({0x01, 0x06, 0x00, 0x10, 0x12, 0x34}));
    line.Send('B', Frame({0x01, 0x06, 0x00, 0x10, 0x12, 0x34}));
    Viewer viewer(server, {"-s", "2", "-m", "2", "-t", "ModbusRtu", "-p", "1"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();

    const auto regionOf = [&](std::size_t frame) {
        return Region(line.frames[frame].first.Timestamp() - characterNs, line.frames[frame].second.Timestamp());
    };
    // Another view selected the third telegram's bytes.
    server.PublishSync(line.frames[2].first, line.frames[2].second);
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] { return RegionOfSelection(server, viewer) == regionOf(2); },
                                        std::chrono::seconds(20)));
    // The server's goto time in the middle of the second telegram.
    server.PublishGoto(static_cast<std::int64_t>(line.frames[1].first.Timestamp()) + 3000000);
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] { return RegionOfSelection(server, viewer) == regionOf(1); },
                                        std::chrono::seconds(20)));
    WindowShot(viewer.window, "synced");
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

TEST_F(QvxProtocol, MenuKeysWorkAfterAClickOnATelegram)
{
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    const auto characterNs = static_cast<std::uint64_t>(server.Info().GetCharacterTime() * 1e9);
    CopyShippedTemplates(server);
    ModbusLine line{server, 1000000, {}};
    line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
    line.Send('B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00}));
    Viewer viewer(server, {"-s", "0", "-m", "2", "-t", "ModbusRtu", "-p", "9"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return !WindowShot(viewer.window, "before-click").empty(); }));

    // A click on the first row gives the telegram list the keyboard.
    ASSERT_TRUE(ClickAt(viewer.window, 300, 90));
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+g"));
    const std::string dialog = WaitForWindowOf(viewer.Pid(), "Goto telegram");
    ASSERT_FALSE(dialog.empty()) << "Ctrl+G after a click opened no goto dialog";
    WindowShot(viewer.window, "clicked-list");
    WindowShot(dialog, "goto-after-click");
    ASSERT_TRUE(TypeTextTo(dialog, "1"));
    ASSERT_TRUE(CloseWithKeys(viewer.Pid(), dialog, "Return"));

    // F4 and Ctrl+Q from the list too.
    ASSERT_TRUE(ClickAt(viewer.window, 300, 90));
    // The region starts one character before the first byte, here at the record's start.
    ASSERT_LT(line.frames[0].first.Timestamp(), characterNs);
    EXPECT_EQ(RegionOfSelection(server, viewer), Region(0, line.frames[0].second.Timestamp()));
    ASSERT_TRUE(ClickAt(viewer.window, 300, 90));
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

TEST_F(QvxProtocol, ABoxWithAMegabyteOfTextIsCutAndTheViewGoesOn)
{
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    std::filesystem::create_directories(TemplateFolder(server));
    WriteTemplate(server, "Long",
                  "local long = 'x' for i = 1, 20 do long = long .. long end\n"
                  "function split(v, dt, dc) if dc then return STARTED end return MODIFIED end\n"
                  "function out() box.text{caption = 'Long', text = long} box.text{caption = 'After', text = 'end'} end\n");
    ModbusLine line{server, 1000000, {}};
    line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
    line.Send('B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00}));
    Viewer viewer(server, {"-s", "0", "-t", "Long"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    // The window answers: its menus open the goto dialog, and it repaints after it.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+g"));
        const std::string dialog = WaitForWindowOf(viewer.Pid(), "Goto telegram");
        ASSERT_FALSE(dialog.empty()) << "round " << round;
        ASSERT_TRUE(CloseWithKeys(viewer.Pid(), dialog, "Escape"));
    }
    WindowShot(viewer.window, "megabyte-box-cut");
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

namespace {

// The dark (text) pixels in the status bar's first field of a capture of the
// view, the field that names the current telegram and the selection.
int TextPixelsOfTelegramField(const std::string& png)
{
    wxImage image;
    if (png.empty() || !image.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG))
        return -1;
    int dark = 0;
    const int right = image.GetWidth() / 3 - 10; // fields of 1 : 2
    for (int y = std::max(0, image.GetHeight() - 20); y < image.GetHeight() - 4; ++y) {
        for (int x = 6; x < right; ++x) {
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 300)
                ++dark;
        }
    }
    return dark;
}

} // namespace

TEST_F(QvxProtocol, TheStatusBarShowsNoTelegramOnceAFailingTemplateEmptiedTheList)
{
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    CopyShippedTemplates(server);
    ModbusLine line{server, 1000000, {}};
    for (int i = 0; i < 3; ++i) {
        line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
        line.Send('B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00}));
    }
    Viewer viewer(server, {"-s", "0", "-m", "2", "-t", "ModbusRtu", "-p", "1"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] { return !WindowShot(viewer.window, "status-start").empty(); }));
    // A view that does not follow names no telegram until the user picks one, also
    // after some ticks of the ticker.
    qvx::guitest::WaitUntil([] { return false; }, std::chrono::milliseconds(500));
    std::string shot = WindowShot(viewer.window, "status-start");
    EXPECT_EQ(TextPixelsOfTelegramField(shot), 0) << "a telegram is named before one was picked: " << shot;

    // The first telegram, then the selection down to the third: the field names them.
    ASSERT_TRUE(ClickAt(viewer.window, 300, 90));
    ASSERT_TRUE(WaitForPublished(server, line.frames[0].first.Number(), line.frames[0].second.Number()));
    ASSERT_TRUE(SendKeysTo(viewer.window, "shift+Down"));
    ASSERT_TRUE(WaitForPublished(server, line.frames[1].first.Number(), line.frames[1].second.Number()));
    ASSERT_TRUE(SendKeysTo(viewer.window, "shift+Down"));
    ASSERT_TRUE(WaitForPublished(server, line.frames[2].first.Number(), line.frames[2].second.Number()));
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] {
        shot = WindowShot(viewer.window, "status-selected");
        return TextPixelsOfTelegramField(shot) > 0;
    })) << "no telegram named in " << shot;

    // A split that never ends stops at the budget: no telegrams are left, and the
    // field names none.
    std::string modbus = ReadFile(TemplateFolder(server) + "/ModbusRtu.qvxtml");
    const std::size_t split = modbus.find("function split(");
    ASSERT_NE(split, std::string::npos);
    modbus.insert(split, "function split() while true do end end\nlocal _unused_split = ");
    modbus.replace(modbus.find("function split(", split + 60), 15, "function(");
    WriteTemplate(server, "ModbusRtu", modbus);
    EXPECT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            shot = WindowShot(viewer.window, "status-emptied");
            return TextPixelsOfTelegramField(shot) == 0;
        },
        std::chrono::seconds(30)))
        << "the field still names a telegram: " << shot;

    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

TEST_F(QvxProtocol, DebugPrintInOutReachesTheLuaOutputAndTheRowsAreDrawn)
{
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    std::filesystem::create_directories(TemplateFolder(server));
    // out prints, then leaves a mark that it came past the print.
    const std::string mark = server.Folder() + "/out-drawn";
    WriteTemplate(server, "DebugOut",
                  "function split(v, dt, dc) if dc then return STARTED end return MODIFIED end\n"
                  "function out()\n"
                  "  local t = telegrams.this()\n"
                  "  debug.print('out of telegram', t:number())\n"
                  "  box.text{caption = 'Size', text = tostring(t:size())}\n"
                  "  local f = io.open('" + mark + "', 'w') f:write('drawn') f:close()\n"
                  "end\n");
    ModbusLine line{server, 1000000, {}};
    line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
    line.Send('B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00}));
    Viewer viewer(server, {"-s", "1", "-m", "2", "-t", "DebugOut", "-p", "1"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    EXPECT_TRUE(qvx::guitest::WaitUntil([&] { return ReadFile(mark) == "drawn"; }, std::chrono::seconds(20)))
        << "out stopped at debug.print";
    WindowShot(viewer.window, "debug-print-in-out");

    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+alt+o"));
    const std::string output = WaitForWindowOf(viewer.Pid(), "Lua debug output");
    ASSERT_FALSE(output.empty());
    qvx::guitest::WaitUntil([] { return false; }, std::chrono::milliseconds(500)); // its first paint
    WindowShot(output, "debug-print-output");
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}
