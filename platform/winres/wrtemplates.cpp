/*
 * Turns the raw bytes of dialog, menu and accelerator resources into plain structs. Each wrLoad
 * function finds the resource and hands its bytes to the matching wrParse function, which walks
 * them with one wrReader. The helpers share that reader by reference, so every read has to come in
 * the order of the layout. A read that fails ends the parse with kCorrupt. Dialogs and menus are
 * built in a local and moved to out at the end, and the accelerator list is cleared on failure, so
 * a malformed resource leaves out empty.
 */
#include "platform/winres/wrtemplates.h"

#include "platform/winres/wrreader.h"

namespace {

// Alignment is done before an item, not after it, so the last item needs no padding behind its
// creation data. The two layouts differ in order: extended items start with the help id and put
// exStyle before style, plain ones start with style.
bool ReadItem(wrReader& r, bool extended, wrDialogItem* item) {
  if (!r.Align4()) return false;
  if (extended) {
    if (!r.U32(&item->helpId) || !r.U32(&item->exStyle) || !r.U32(&item->style)) return false;
  } else {
    if (!r.U32(&item->style) || !r.U32(&item->exStyle)) return false;
  }
  if (!r.I16(&item->x) || !r.I16(&item->y) || !r.I16(&item->cx) || !r.I16(&item->cy)) return false;
  if (extended) {
    if (!r.U32(&item->id)) return false;
  } else {
    std::uint16_t id;
    if (!r.U16(&id)) return false;
    item->id = id;
  }
  if (!r.SzOrOrd(&item->windowClass) || !r.SzOrOrd(&item->title)) return false;
  std::uint16_t extra;
  if (!r.U16(&extra)) return false;
  if (extra) {
    // A result shorter than asked for means the data ended early. The bytes are copied, so the
    // item does not depend on the resource's memory.
    auto bytes = r.Bytes(extra);
    if (bytes.size() != extra) return false;
    item->creationData.assign(bytes.begin(), bytes.end());
  }
  return true;
}

}  // namespace

zbsStatus wrParseDialogTemplate(std::span<const std::uint8_t> data, wrDialogTemplate* out) {
  *out = wrDialogTemplate{};
  wrReader r(data);
  std::uint16_t count = 0;
  wrDialogTemplate t;
  // Peeks at the second word without moving the reader, so both branches start at byte 0. In a
  // plain template that word is the high half of style.
  if (data.size() >= 4 && data[2] == 0xFF && data[3] == 0xFF) {
    std::uint16_t version, signature;
    t.extended = true;
    if (!r.U16(&version) || !r.U16(&signature) || version != 1) return zbs::kCorrupt;
    if (!r.U32(&t.helpId) || !r.U32(&t.exStyle) || !r.U32(&t.style)) return zbs::kCorrupt;
  } else {
    if (!r.U32(&t.style) || !r.U32(&t.exStyle)) return zbs::kCorrupt;
  }
  if (!r.U16(&count) || !r.I16(&t.x) || !r.I16(&t.y) || !r.I16(&t.cx) || !r.I16(&t.cy)) return zbs::kCorrupt;
  if (!r.SzOrOrd(&t.menu) || !r.SzOrOrd(&t.windowClass) || !r.Sz(&t.caption)) return zbs::kCorrupt;
  // The font fields are present only with this style bit, and the items follow them directly.
  // Plain templates hold just size and face name, so weight, italic and charSet stay 0.
  if (t.style & DS_SETFONT) {
    if (!r.U16(&t.pointSize)) return zbs::kCorrupt;
    if (t.extended && (!r.U16(&t.weight) || !r.U8(&t.italic) || !r.U8(&t.charSet))) return zbs::kCorrupt;
    if (!r.Sz(&t.faceName)) return zbs::kCorrupt;
  }
  // count comes from the data and may be far too large. A plain item takes at least 18 bytes (4 +
  // 4 + 8 + 2), so 100 bytes claiming 65535 items reserve only 6 slots.
  t.items.reserve(std::min<std::size_t>(count, data.size() / 18 + 1));
  for (std::uint16_t i = 0; i < count; ++i) {
    wrDialogItem item;
    if (!ReadItem(r, t.extended, &item)) return zbs::kCorrupt;
    t.items.push_back(std::move(item));
  }
  *out = std::move(t);
  return zbs::kOk;
}

zbsStatus wrLoadDialogTemplate(HINSTANCE module, const zbsResName& name, wrDialogTemplate* out) {
  std::span<const std::uint8_t> data;
  zbsStatus s = wrLoadResource(module, zbsResType::kDialog, name, &data);
  return s ? s : wrParseDialogTemplate(data, out);
}

// ---- Menus --------------------------------------------------------------------

namespace {

// The top list is depth 0, so depth 16 is still read and 17 is refused, which bounds the
// recursion.
constexpr int kMaxMenuDepth = 16;

bool ReadPlainItems(wrReader& r, int depth, std::vector<wrMenuItem>* items) {
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    std::uint16_t flags;
    if (!r.U16(&flags)) return false;
    wrMenuItem item;
    // MF_END marks the last item of a list and is no property of the item. The local flags keep it
    // for the test below: 0x0090 is stored as 0x0010, a pop-up that also ends its list.
    item.flags = flags & ~MF_END;
    item.popup = (flags & MF_POPUP) != 0;
    if (!item.popup) {
      std::uint16_t id;
      if (!r.U16(&id)) return false;
      item.id = id;
    }
    if (!r.Sz(&item.text)) return false;
    // A pop-up has no id in the data and keeps 0, so it has to be excluded here.
    item.separator = !item.popup && item.id == 0 && item.text.empty();
    // The children lie between a pop-up and its next sibling. The nested call consumes them up to
    // their own MF_END before this level goes on.
    if (item.popup && !ReadPlainItems(r, depth + 1, &item.children)) return false;
    items->push_back(std::move(item));
    if (flags & MF_END) return true;
  }
}

constexpr std::uint32_t kMftSeparator = 0x0800;

bool ReadExItems(wrReader& r, int depth, std::vector<wrMenuItem>* items) {
  if (depth > kMaxMenuDepth) return false;
  for (;;) {
    wrMenuItem item;
    std::uint16_t flags;
    if (!r.Align4() || !r.U32(&item.flags) || !r.U32(&item.state) || !r.U32(&item.id) || !r.U16(&flags) ||
        !r.Sz(&item.text))
      return false;
    item.popup = (flags & 0x01) != 0;
    item.separator = (item.flags & kMftSeparator) != 0;
    if (item.popup) {
      if (!r.Align4() || !r.U32(&item.helpId)) return false;
      if (!ReadExItems(r, depth + 1, &item.children)) return false;
    }
    items->push_back(std::move(item));
    if (flags & MF_END) return true;
  }
}

}  // namespace

zbsStatus wrParseMenu(std::span<const std::uint8_t> data, wrMenu* out) {
  *out = wrMenu{};
  wrReader r(data);
  std::uint16_t version, offset;
  if (!r.U16(&version) || !r.U16(&offset)) return zbs::kCorrupt;
  wrMenu m;
  // Plain menus skip offset bytes after the 4-byte header. In an extended menu an offset of 4
  // seeks to byte 8, just past the help id.
  if (version == 0) {
    if (!r.Skip(offset) || !ReadPlainItems(r, 0, &m.items)) return zbs::kCorrupt;
  } else if (version == 1) {
    m.extended = true;
    // The offset counts from the end of the version word pair to the items;
    // the help id is the first thing there.
    if (offset < 4 || !r.U32(&m.helpId) || !r.Seek(4 + offset) || !ReadExItems(r, 0, &m.items))
      return zbs::kCorrupt;
  } else {
    return zbs::kCorrupt;
  }
  *out = std::move(m);
  return zbs::kOk;
}

zbsStatus wrLoadMenu(HINSTANCE module, const zbsResName& name, wrMenu* out) {
  std::span<const std::uint8_t> data;
  zbsStatus s = wrLoadResource(module, zbsResType::kMenu, name, &data);
  return s ? s : wrParseMenu(data, out);
}

// ---- Accelerators ----------------------------------------------------------------

zbsStatus wrParseAccelerators(std::span<const std::uint8_t> data, std::vector<ACCEL>* out) {
  out->clear();
  wrReader r(data);
  for (;;) {
    std::uint16_t flags, key, cmd, pad;
    if (!r.U16(&flags) || !r.U16(&key) || !r.U16(&cmd) || !r.U16(&pad)) {
      out->clear();
      return zbs::kCorrupt;
    }
    // Bit 0x80 only ends the table and is masked off: flags 0x89 gives fVirt 0x09 (FVIRTKEY and
    // FCONTROL) and stops after this entry.
    out->push_back(ACCEL{static_cast<std::uint8_t>(flags & 0x7F), key, cmd});
    if (flags & 0x80) return zbs::kOk;
  }
}

zbsStatus wrLoadAccelerators(HINSTANCE module, const zbsResName& name, std::vector<ACCEL>* out) {
  std::span<const std::uint8_t> data;
  zbsStatus s = wrLoadResource(module, zbsResType::kAccelerator, name, &data);
  if (s) {
    out->clear();
    return s;
  }
  return wrParseAccelerators(data, out);
}
