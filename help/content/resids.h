// Resource ids of the help library: commands of the Help menu and of the
// help window, the help-window messages, strings and templates.
#pragma once

#include <cstdint>

namespace zhpId {
// Help commands of the main and context menus.
inline constexpr std::uint16_t kCmdTaxHelp = 11200;
inline constexpr std::uint16_t kCmdInstructions = 11201;
inline constexpr std::uint16_t kCmdDataSource = 11202;
inline constexpr std::uint16_t kCmdProgramHelp = 11203;
inline constexpr std::uint16_t kCmdAboutForm = 11204;
inline constexpr std::uint16_t kCmdAboutField = 11205;
inline constexpr std::uint16_t kCmdFaq = 11206;
inline constexpr std::uint16_t kCmdFaqForForm = 11207;
inline constexpr std::uint16_t kCmdFaqForField = 11208;
inline constexpr std::uint16_t kCmdContextHelp = 11209;
inline constexpr std::uint16_t kCmdFirstProgramLink = 11210;
inline constexpr std::uint16_t kCmdLastProgramLink = 11215;
inline constexpr std::uint16_t kCmdHelp = 11219;
inline constexpr std::uint16_t kCmdSearch = 11220;
// The Help menu's titles.
inline constexpr std::uint16_t kCmdFirstTitle = 25890;
inline constexpr std::uint16_t kCmdLastTitle = 25909;

// Keyword strings of the help kinds' links ("a;b;" tries a, then b).
inline constexpr std::uint16_t kKeyTaxHelp = 11263;
inline constexpr std::uint16_t kKeyInstructions = 11264;
inline constexpr std::uint16_t kKeySource = 11265;
inline constexpr std::uint16_t kKeyProgram = 11266;
inline constexpr std::uint16_t kKeyFaq = 11267;
// Menu texts: "Government &Instructions" (federal, other), "&Data Source",
// "About ", "FAQ for " (form, field).
inline constexpr std::uint16_t kTextInstructionsFederal = 11257;
inline constexpr std::uint16_t kTextInstructions = 11258;
inline constexpr std::uint16_t kTextDataSource = 11259;
inline constexpr std::uint16_t kTextAbout = 11260;
inline constexpr std::uint16_t kTextFaqForForm = 11268;
inline constexpr std::uint16_t kTextFaqForField = 11269;
// History names of the help kinds: 11250 + kind.
inline constexpr std::uint16_t kHistoryNames = 11250;

// The help-window messages.
inline constexpr unsigned kMsgFormRemoved = 0x852;  // the form layer's 2130
inline constexpr unsigned kMsgSetTopic = 2139;      // lParam: zhpPosition*
inline constexpr unsigned kMsgShowKind = 2140;      // wParam: kind or title id
inline constexpr unsigned kMsgShowNamed = 2141;     // wParam: kind or title id, lParam: const char*
inline constexpr unsigned kMsgSetLink = 2142;       // wParam: kind, lParam: ztfDataObject*
inline constexpr unsigned kMsgShowFaq = 2144;       // lParam: zmvLinkAction*
}  // namespace zhpId

// The help kinds of help requests.
namespace zhpKind {
inline constexpr std::uint16_t kCurrent = 0;
inline constexpr std::uint16_t kTaxHelp = 1;
inline constexpr std::uint16_t kInstructions = 2;
inline constexpr std::uint16_t kSource = 3;
inline constexpr std::uint16_t kProgram = 4;
inline constexpr std::uint16_t kFaq = 5;
inline constexpr std::uint16_t kContents = 6;
// Title ids start here.
inline constexpr std::uint16_t kFirstTitle = 25750;
}  // namespace zhpKind
