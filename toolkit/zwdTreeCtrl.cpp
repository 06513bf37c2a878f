/*
 * Wraps the Win32 tree-view control so that a caller can feed it a flat run of items tagged with
 * depths. Create and SubclassDlgItem both end in Prepare, which loads the image strip and so has
 * to come before insertions that name images. The insertion calls funnel into Insert, which
 * remembers the new item and its depth. InsertItemAtLevel climbs from that remembered item to find
 * the next parent, so the order of insertions decides the shape of the tree.
 */
#include "toolkit/zwdTreeCtrl.h"

#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"

namespace {
constexpr UINT kInsertMask = 63;  // text, image, selected image, state, handle, data
// TVIS_STATEIMAGEMASK (0xF000) together with TVIS_EXPANDED (0x0020): the only state bits an
// insertion sets.
constexpr UINT kStateMask = 0xF020;
// A COLORREF is laid out as 0x00BBGGRR, so this is cyan (red 0, green 255, blue 255); strip pixels
// of this colour become transparent.
constexpr COLORREF kMaskColour = 0xFFFF00;
constexpr DWORD kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS;
}  // namespace

zwdTreeCtrl::zwdTreeCtrl(std::uint16_t bitmapId, std::uint16_t imageSize)
    : m_bitmapId(bitmapId), m_imageSize(imageSize), m_baseState(bitmapId ? TVIS_STATEIMAGEMASK : 0) {}

zwdTreeCtrl::~zwdTreeCtrl() {
  // A tree-view does not destroy the image list it was given, so the list belongs to this object.
  if (m_images) ImageList_Destroy(m_images);
}

bool zwdTreeCtrl::Create(DWORD style, const RECT& rect, afxWnd* parent, UINT id) {
  if (!CreateEx(0, "SysTreeView32", nullptr, style, rect, parent ? parent->GetSafeHwnd() : nullptr, id)) return false;
  return Prepare();
}

bool zwdTreeCtrl::SubclassDlgItem(UINT id, afxWnd* parent) { return afxWnd::SubclassDlgItem(id, parent) && Prepare(); }

bool zwdTreeCtrl::Prepare() {
  ModifyStyle(0, kTreeStyles);
  if (!m_bitmapId) return true;
  HBITMAP strip = ::LoadBitmap(afxFindResourceHandle(m_bitmapId, zbsResType::kBitmap), m_bitmapId);
  // A strip that cannot be loaded is not a failure: the tree works without images, and
  // ResolveImages then answers 0 for both.
  if (!strip) return true;
  BITMAP info{};
  ::GetObject(strip, sizeof info, &info);
  // Only the width of an image is given; its height is the strip's. A strip 64 pixels wide with
  // 16-pixel images yields 4 images.
  m_images = ImageList_Create(m_imageSize, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, m_imageSize);
  if (m_images) {
    // The list copies the pixels, which is why the strip can be deleted below.
    ImageList_AddMasked(m_images, strip, kMaskColour);
    SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));
    m_imageCount = ImageList_GetImageCount(m_images);
  }
  ::DeleteObject(strip);
  return true;
}

void zwdTreeCtrl::ResolveImages(int* image, int* selectedImage) {
  if (!m_images) {
    *image = *selectedImage = 0;
    return;
  }
  // The remembered value changes only when a usable index comes in. With 4 images, the run 2, -1,
  // 7 resolves to 2, 2, 2. Normal and selected images are remembered separately.
  auto resolve = [&](int* value, int* last) {
    if (*value == -1 || *value >= m_imageCount)
      *value = *last;
    else
      *last = *value;
  };
  resolve(image, &m_lastImage);
  resolve(selectedImage, &m_lastSelected);
}

HTREEITEM zwdTreeCtrl::GetParentItem(HTREEITEM item) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
}

int zwdTreeCtrl::GetDepth(HTREEITEM item) const {
  int depth = 0;
  for (HTREEITEM p = GetParentItem(item); p; p = GetParentItem(p)) ++depth;
  return depth;
}

HTREEITEM zwdTreeCtrl::AncestorAt(int depth) const {
  if (!m_last) return nullptr;
  HTREEITEM item = m_last;
  // With the last item at depth 3, asking for depth 1 climbs twice. When the depth asked for is
  // not above the last item, no step is taken and the last item itself is the answer, so an item
  // that skips levels becomes its child.
  for (int up = m_depth - depth; up > 0 && item; --up) item = GetParentItem(item);
  return item;
}

HTREEITEM zwdTreeCtrl::Insert(HTREEITEM parent, const char* text, int image, int selectedImage, bool collapsed,
                              LPARAM data) {
  ResolveImages(&image, &selectedImage);
  TVINSERTSTRUCT insert;
  insert.hParent = parent;
  insert.hInsertAfter = parent == TVI_ROOT ? TVI_LAST : m_last;
  insert.item.mask = kInsertMask;
  // The structure wants a writable pointer, but insertion only reads the text.
  insert.item.pszText = const_cast<char*>(text ? text : "");
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  // An item not asked to be collapsed gets the expanded bit at birth, so children added later show
  // without a call to Expand.
  insert.item.state = m_baseState | (collapsed ? 0 : TVIS_EXPANDED);
  insert.item.stateMask = kStateMask;
  insert.item.lParam = data;
  auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
  // A failed insertion leaves the remembered item and depth as they were, so later items still
  // find their ancestors.
  if (item) {
    // Counted from the parent, because InsertChildItem may name a parent anywhere in the tree.
    m_depth = parent == TVI_ROOT ? 0 : GetDepth(parent) + 1;
    m_last = item;
  }
  return item;
}

HTREEITEM zwdTreeCtrl::InsertRootItem(const char* text, int image, int selectedImage, bool collapsed, LPARAM data) {
  return Insert(TVI_ROOT, text, image, selectedImage, collapsed, data);
}

HTREEITEM zwdTreeCtrl::InsertChildItem(HTREEITEM parent, const char* text, int image, int selectedImage,
                                       bool collapsed, LPARAM data) {
  // The control reads a null parent as the root, so a missing parent is refused here instead of
  // producing a stray top-level item.
  return parent ? Insert(parent, text, image, selectedImage, collapsed, data) : nullptr;
}

HTREEITEM zwdTreeCtrl::InsertItemAtLevel(int depth, const char* text, int image, int selectedImage, bool collapsed,
                                         LPARAM data) {
  if (depth <= 0) return InsertRootItem(text, image, selectedImage, collapsed, data);
  return InsertChildItem(AncestorAt(depth - 1), text, image, selectedImage, collapsed, data);
}

HTREEITEM zwdTreeCtrl::GetSelectedItem() const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0));
}

bool zwdTreeCtrl::SelectItem(HTREEITEM item) const {
  return SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
}

LPARAM zwdTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEM tv;
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  // A failed query answers 0, which a caller cannot tell from an item whose data is 0.
  if (!SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return 0;
  return tv.lParam;
}

bool zwdTreeCtrl::Expand(HTREEITEM item, UINT code) const {
  return SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0;
}
