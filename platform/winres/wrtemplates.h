// Dialog templates, menus and accelerator tables read from their standard
// binary layouts (as the resource compiler writes them). Every reader is
// bounded by the resource's bytes: a malformed resource gives 120, never a
// read past its end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/winres/winres.h"

inline constexpr std::uint32_t DS_SETFONT = 0x40;

struct wrDialogItem {
  std::uint32_t helpId = 0;  // extended templates only
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t id = 0;     // 16 bits in plain templates
  zbsResName windowClass;   // an ordinal (0x80 button, 0x81 edit, 0x82 static, 0x83 list box,
                            // 0x84 scroll bar, 0x85 combo box) or a class name
  zbsResName title;         // a text or an ordinal (a resource id)
  std::vector<std::uint8_t> creationData;
};

struct wrDialogTemplate {
  bool extended = false;  // DIALOGEX layout
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  zbsResName menu;         // empty name: none
  zbsResName windowClass;  // empty name: the dialog class
  std::string caption;
  // With DS_SETFONT:
  std::uint16_t pointSize = 0;
  std::uint16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t charSet = 0;
  std::string faceName;
  std::vector<wrDialogItem> items;
};

// 120 for a template that ends early or is otherwise malformed.
ZBS_NODISCARD zbsStatus wrParseDialogTemplate(std::span<const std::uint8_t> data, wrDialogTemplate* out);
// Finds RT_DIALOG name in the module (null: the current one) and parses it:
// 149 when there is none.
ZBS_NODISCARD zbsStatus wrLoadDialogTemplate(HINSTANCE module, const zbsResName& name, wrDialogTemplate* out);

// Menu item flags of plain menus.
inline constexpr std::uint32_t MF_GRAYED = 0x0001;
inline constexpr std::uint32_t MF_DISABLED = 0x0002;
inline constexpr std::uint32_t MF_CHECKED = 0x0008;
inline constexpr std::uint32_t MF_POPUP = 0x0010;
inline constexpr std::uint32_t MF_MENUBARBREAK = 0x0020;
inline constexpr std::uint32_t MF_MENUBREAK = 0x0040;
inline constexpr std::uint32_t MF_END = 0x0080;
inline constexpr std::uint32_t MF_HELP = 0x4000;
inline constexpr std::uint32_t MF_SEPARATOR = 0x0800;

struct wrMenuItem {
  std::uint32_t flags = 0;  // plain: MF_ flags without MF_END; extended: the item type
  std::uint32_t state = 0;  // extended only
  std::uint32_t id = 0;     // 0 for pop-ups and separators of plain menus
  std::uint32_t helpId = 0; // extended pop-ups only
  bool popup = false;
  bool separator = false;   // a plain item with id 0 and no text, or MFT_SEPARATOR
  std::string text;
  std::vector<wrMenuItem> children;
};

struct wrMenu {
  bool extended = false;
  std::uint32_t helpId = 0;
  std::vector<wrMenuItem> items;
};

// Menus nest at most 16 levels; deeper ones are refused as malformed.
ZBS_NODISCARD zbsStatus wrParseMenu(std::span<const std::uint8_t> data, wrMenu* out);
ZBS_NODISCARD zbsStatus wrLoadMenu(HINSTANCE module, const zbsResName& name, wrMenu* out);

// Accelerator flags.
inline constexpr std::uint8_t FVIRTKEY = 0x01;
inline constexpr std::uint8_t FNOINVERT = 0x02;
inline constexpr std::uint8_t FSHIFT = 0x04;
inline constexpr std::uint8_t FCONTROL = 0x08;
inline constexpr std::uint8_t FALT = 0x10;

struct ACCEL {
  std::uint8_t fVirt = 0;
  std::uint16_t key = 0;
  std::uint16_t cmd = 0;
};

// Entries of 8 bytes (flags, key, command, padding); the one with flag 0x80
// is the last. 120 when the table does not end inside its bytes.
ZBS_NODISCARD zbsStatus wrParseAccelerators(std::span<const std::uint8_t> data, std::vector<ACCEL>* out);
ZBS_NODISCARD zbsStatus wrLoadAccelerators(HINSTANCE module, const zbsResName& name, std::vector<ACCEL>* out);
