/*
 * Holds the default configuration as one raw string, which WriteDefaultConfigFile writes out and
 * ReadConfigFile can read back. Lines without a leading "#" are live settings: a tool given the
 * written file receives BAUDRATE with 115200 and PASS_SIGNALS with an empty value, whereas "#
 * OUTPUT=" is skipped and never reaches it. Edits must fit the reader, which trims nothing:
 * "BAUDRATE = 115200" would give a key ending in a blank, and a blank before "#" would turn a
 * comment into a key. The text must not contain a closing parenthesis directly followed by a
 * double quote, which would end the raw string early.
 */
#include "toolchain/ConfigFile.h"

namespace qvx::app {

namespace {

// The one place where the default file exists. Its explanations follow the
// recorder's option table and the formatter's format letters.
constexpr std::string_view kDefaultConfig = R"(# VORNIKA Analyzer tool chain configuration file
#
# This file holds the settings of the console tools of the tool chain.
# It is divided into one section for each tool, starting with the recorder
# qvx_record, followed by qvx_split, qvx_filter and qvx_format.
# A tool reads it when its command line names it with -c or --config-file;
# a setting in this file overrides the same setting given on the command line.
#
# All text after "#" at the start of a line and all empty lines are ignored.
# Each value has the form "TAG=value", one setting a line, without blanks
# around the "=". Tags may be written in upper or lower case.
#

#------------------------------------------------------------------
# Recorder related configuration options
#------------------------------------------------------------------

# Bit rate of the recorded connection in bit/s.
# Valid are 1...20000000; a value outside is reported and not taken.
# Default is 115200.
BAUDRATE=115200

# Data format of the recorded connection: data bits, parity, stop bits.
#   data bits   5...9
#   parity      N(one), E(ven), O(dd), M(ark), S(pace)
#   stop bits   1 or 2
# Default is 8N1.
DATAFORMAT=8N1

# Record the data bytes of port A (QVX-RS232) or CH1 (QVX-RS485).
# YES or NO, default is YES.
DATA_A=YES

# Record the data bytes of port B (QVX-RS232) or CH2 (QVX-RS485).
# YES or NO, default is YES.
DATA_B=YES

# Force the analyzer on a given serial port.
# No tool of the tool chain reads this setting; it is kept for reference.
# DEVICE=COM4

# Function of the auxiliary channel 1 (QVX-RS485 only):
#   0  = Input with pull-down (default)
#   1  = Input with pull-up
#   2  = Output static 0
#   3  = Output static 1
#   4  = Output bus direction
#   5  = Output bus valid
#   6  = Output CH1 valid
#   7  = Output CH2 valid
#   8  = Output CH3 valid
#   9  = Output CH4 valid
#   10 = Output data error
#   11 = Output +5V/50mA power supply (only QVX-RS485-PLUS)
#   12 = Output data frame (only QVX-RS485-PLUS)
# Valid are 0...12; a value outside is reported and not taken.
AUXIO1=0

# Function of the auxiliary channel 2 (QVX-RS485 only).
# The same values as for AUXIO1, valid are 0...12, default is 0.
AUXIO2=0

# Transfer the firmware to the analyzer even when it is already loaded.
# YES or NO, default is NO.
INITIATE_ALWAYS=NO

# Comma-separated list of the signal lines to log, 1 to 8, numbered as in
# the control program from left to right.
# Example for TxD and RxD:
#   LOGGING_SIGNALS=2,3
# Empty logs no signal line, while the data events stay recorded.
LOGGING_SIGNALS=

# Process the inputs as logic signals instead of RS-232 levels
# (QVX-RS232 only). YES or NO, default is NO.
LOGIC_MODE=NO

# Output file name of the recording.
# Default is the standard output, for a pipe into the next tool.
# OUTPUT=

# Use the analyzer with this serial number, when more than one is attached.
# SERIALNO=QVX12345

# Firmware transfer delay in milliseconds, slept before each block of the
# firmware download. Valid are 0...100, default is 1.
TRANSFER_DELAY=1

# Bus wiring (QVX-RS485 only):
#   0 = 2-Wire-Tapping
#   1 = 2-Wire-Segment analysis
#   2 = 4-Wire-Tapping
#   3 = 4-Wire-Segment analysis (masterbus, only asynchronous transmission)
# Valid are 0...3, default is 0.
WIRING=0

# Additional output on the standard error.
# Not to be used when the messages would disturb the console of the chain.
# YES or NO, default is NO.
VERBOSE=NO

#------------------------------------------------------------------
# Split related configuration options
#------------------------------------------------------------------

# Use date and time suffixes for the resulting files instead of
# alphabetic ones. YES or NO, default is NO.
DATETIME_SUFFIX=NO

# Use numeric suffixes for the resulting files instead of alphabetic ones.
# YES or NO, default is NO.
NUMERIC_SUFFIX=NO

# Prefix of the resulting files.
# Default is x.
PREFIX=x

# Number of events (24 bytes each) per output file.
# Default is 1000000.
SPLIT_NUMBER=1000000

# Split into a new file every so many seconds of recording time,
# instead of by a number of events.
# SPLIT_TIME=1000000

#------------------------------------------------------------------
# filter related configuration options
#------------------------------------------------------------------

# Pass all line level and data events.
# YES or NO, default is NO.
PASS_ALL=NO

# Pass all data received at port A (channel 1).
# YES or NO, default is NO.
PASS_DATA_A=NO

# Pass all data received at port B (channel 2).
# YES or NO, default is NO.
PASS_DATA_B=NO

# Pass all signal line events.
# YES or NO, default is NO.
PASS_ALL_SIGNALS=NO

# Pass only the events of the given signal lines, comma-separated 1 to 8.
# Example:
#   PASS_SIGNALS=6,7
PASS_SIGNALS=

# Pass the events in a range of positions (event numbers) "from,to".
# Example:
#   PASS_SELECTION=1000,2000
PASS_SELECTION=

# Pass the events in a range of seconds since the start "from,to".
# Example:
#   PASS_TIME=300,600
PASS_TIME=

#------------------------------------------------------------------
# Output related configuration options
#------------------------------------------------------------------

# Suppress the line feed after each event in ASCII mode.
# YES or NO, default is NO.
DISABLE_LINEFEED=NO

# The output format string of qvx_format: one item per character.
#
#   %     switch to binary output
#   @     switch to ASCII output (the default at the start)
#   #ddd  any character as a 3-digit decimal value, e.g. #009 for a tab
#   [..]  user-defined date and time, strftime letters after "%",
#         e.g. [%d.%m.%Y %H:%M]
#   a     alteration: changed signal lines, or the data value with its
#         hex value, character and error name
#   A     signal alteration: old and new level of every line
#   b     data value as two hex digits (binary: 1 byte)
#   B     data value in decimal (binary: 1 byte)
#   d     local date and time YYYY-MM-DD HH:MM:SS (binary: 4 bytes)
#   D     day number as used by spreadsheets (binary: 4 bytes)
#   e     error: F(raming), P(arity), B(reak) or nothing
#   i     the default line: position, time stamp, type and alteration,
#         separated by tabs
#   l     logic state of the lines as two hex digits (binary: 1 byte)
#   L     logic state of the lines in decimal (binary: 1 byte)
#   M     milliseconds of the day (binary: 4 bytes)
#   o     time since the previous event (binary: 8-byte double)
#   O     time since the previous event of the same type
#         (binary: 8-byte double)
#   P     position: the event number (binary: 4 bytes)
#   s     data value or line state as four hex digits (binary: 2 bytes)
#   S     source: 1 input A, 2 input B, 0 other (binary: 1 byte)
#   t     type: A, B, L or ? (binary: 1 byte)
#   T     time stamp in seconds since the record start, 9 decimals
#         (binary: 8-byte double)
#   u     microseconds within the second, six digits (binary: 4 bytes)
#   v     valid state of the lines as two hex digits (binary: 1 byte)
#   V     valid state of the lines in decimal (binary: 1 byte)
#   w     9-bit data value as three hex digits (binary: 2 bytes)
#   W     9-bit data value in decimal (binary: 2 bytes)
#   xN    level of signal line N (1...8): -1, 0 or 1 (binary: 1 byte)
#
# Any other character is written unchanged.
# Default is i.
FORMAT=i

)";

} // namespace

// Gives out a view of a constant with static lifetime, so a caller may keep it for the whole run
// and has nothing to free. The text starts with the first comment line, without an empty line
// before it, because the raw string opens on that same line; it ends with an empty line after
// FORMAT. A "#" inside a value does no harm when the file is read back: "FORMAT=#009" starts with
// "F", so the line is a setting and its value is "#009".
std::string_view DefaultConfigText()
{
    // The view's length was measured up to the first null character of the literal, so a null
    // inside the text would cut off all that follows. When the text grows, each line must stay
    // within kMaxConfigLineBytes (64 * 1024 = 65536 bytes) and the whole within
    // kMaxConfigFileBytes (4 * 1048576 = 4194304 bytes), or ReadConfigFile refuses the file
    // written from it.
    return kDefaultConfig;
}

} // namespace qvx::app
