// The item controls that hold no value of their own: the answer button
// (item type 9, and the page's own engine-placed button), the text
// paragraph (3), the heading (5), the picture (7) and the spacers: break
// (6), blank line (8) and empty (10).
#pragma once

#include <cstdint>

#include "interviewui/questions/ztrItemControl.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdControl.h"

class ztrTextPane;
class ztrTextPushButton;

// Pictures of the picture items, by the item's icon code.
namespace ztrPictures {
// The bitmap of the navigation library an icon code selects (the tile,
// 114, for a code without a picture).
std::uint16_t BitmapForIcon(std::uint16_t code);
inline constexpr std::uint16_t kNoPicture = 114;
}  // namespace ztrPictures

// A button that answers the question with its caption and moves on.
class ztrButtonItemControl : public ztrWindowItemControl {
 public:
  ztrButtonItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  // The page's own engine-placed button, for its item.
  ztrButtonItemControl(zbsStatus* status, ztrScreenDialog* dialog, zinItem* item, std::uint16_t* ids);

  // The natural size + 6 each way.
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  void ShrinkWidth(std::uint16_t dx) override;
  afxWnd* GetFocusWindow() override;
  void Load(zbsStatus* status) override;
  // BN_CLICKED of its own id: the caption becomes the answer, then Next
  // (21070) goes to the dialog pane; 1 when it did.
  int OnNotify(zbsStatus* status, std::uint32_t idAndCode, LPARAM lParam) override;

  // The width on one line, and the width of the longest word (bitmap and
  // gap included); 0 without a button.
  int GetTextWidth();
  int GetMinimumWidth();
  // Lays the caption out for the width and resizes the button.
  void SetWidth(int width);
  ztrTextPushButton* GetButton() const;
  int GetNaturalWidth() const { return m_naturalWidth; }
  int GetNaturalHeight() const { return m_naturalHeight; }

 private:
  void Create(zbsStatus* status, std::uint16_t id);
  void Relayout(int width);

  std::int32_t m_naturalWidth = 0;
  std::int32_t m_naturalHeight = 0;
};

// A paragraph of the question's text in a text pane.
class ztrTextItemControl : public ztrWindowItemControl {
 public:
  ztrTextItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);

  // Window + 6, and 3 more in height for plain text.
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  void ShrinkWidth(std::uint16_t dx) override;
  // Plain text sits 3 lower.
  void MoveTo(zbsStatus* status, int x, int y) override;
  // The text item's number, which the review components keep.
  std::uint32_t GetReferenceValue() const;
  ztrTextPane* GetTextPane() const;
};

// The page's heading: the view's heading shows the item's text.
class ztrHeadingItemControl : public ztrWindowItemControl {
 public:
  ztrHeadingItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  // 0 x 0: the heading lies outside the question area.
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
};

// A window showing one bitmap of the navigation library.
class ztrPictureWindow : public zwdControl {
 public:
  explicit ztrPictureWindow(const zafResourceKey& key);
  int CreateDrawItems() override;
  // The picture's size; false when it has none.
  bool GetImageSize(SIZE* size) const;

 private:
  zafResourceKey m_key;
  zwdBitmap* m_bitmap = nullptr;  // owned by the root item
};

class ztrPictureItemControl : public ztrWindowItemControl {
 public:
  ztrPictureItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t* ids);
  std::uint16_t GetBitmapId() const { return m_bitmap; }

 private:
  std::uint16_t m_bitmap = ztrPictures::kNoPicture;
};

// Spacers: no window. A break and an empty item take 1 x 1; a blank line
// one text line, as wide as its width percentage of the dialog area.
class ztrSpacerItemControl : public ztrItemControl {
 public:
  ztrSpacerItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t width,
                       std::uint16_t height);
  afxWnd* FindControl(std::uint16_t) override { return nullptr; }
  afxWnd* OwnsWindow(afxWnd*) override { return nullptr; }
  void GetExtent(zbsStatus* status, std::uint16_t* width, std::uint16_t* height) override;
  void Show() override {}

 protected:
  void SetExtent(std::uint16_t width, std::uint16_t height) {
    m_width = width;
    m_height = height;
  }

 private:
  std::uint16_t m_width;
  std::uint16_t m_height;
};

class ztrBreakItemControl : public ztrSpacerItemControl {
 public:
  ztrBreakItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*)
      : ztrSpacerItemControl(status, dialog, index, 1, 1) {}
};

class ztrEmptyItemControl : public ztrSpacerItemControl {
 public:
  ztrEmptyItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*)
      : ztrSpacerItemControl(status, dialog, index, 1, 1) {}
};

class ztrBlankLineItemControl : public ztrSpacerItemControl {
 public:
  ztrBlankLineItemControl(zbsStatus* status, ztrScreenDialog* dialog, std::uint16_t index, std::uint16_t*);
};
