// The tree control that builds an outline level by level from a flat run
// of items, each given with its depth, and draws item images from one
// bitmap strip.
#pragma once

#include <cstdint>

#include "platform/afx/afxWnd.h"

class zwdTreeCtrl : public afxWnd {
 public:
  // The strip's bitmap id (0: no images) and the width of each image.
  zwdTreeCtrl(std::uint16_t bitmapId, std::uint16_t imageSize);
  ~zwdTreeCtrl() override;

  bool Create(DWORD style, const RECT& rect, afxWnd* parent, UINT id);
  bool SubclassDlgItem(UINT id, afxWnd* parent);

  // Depth 0: a top-level item; depth d: a child of the last inserted
  // item's ancestor at depth d - 1, after the last inserted item. Null when
  // there is no such ancestor.
  HTREEITEM InsertItemAtLevel(int depth, const char* text, int image, int selectedImage, bool collapsed,
                              LPARAM data);
  HTREEITEM InsertRootItem(const char* text, int image, int selectedImage, bool collapsed, LPARAM data);
  HTREEITEM InsertChildItem(HTREEITEM parent, const char* text, int image, int selectedImage, bool collapsed,
                            LPARAM data);
  // From the last inserted item, the ancestor at depth; null when the chain
  // ends or nothing was inserted.
  HTREEITEM AncestorAt(int depth) const;
  // Steps up to the top (a top-level item has depth 0).
  int GetDepth(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;

  HTREEITEM GetSelectedItem() const;
  bool SelectItem(HTREEITEM item) const;
  LPARAM GetItemData(HTREEITEM item) const;
  bool Expand(HTREEITEM item, UINT code) const;
  // The images an item gets: an image of -1 or past the strip repeats the
  // last one used; without a strip both are 0.
  void ResolveImages(int* image, int* selectedImage);
  int GetImageCount() const { return m_imageCount; }

 private:
  bool Prepare();
  HTREEITEM Insert(HTREEITEM parent, const char* text, int image, int selectedImage, bool collapsed, LPARAM data);

  HIMAGELIST m_images = nullptr;
  std::uint16_t m_bitmapId;
  std::uint16_t m_imageSize;
  int m_imageCount = 0;
  int m_lastImage = 0;
  int m_lastSelected = 0;
  HTREEITEM m_last = nullptr;
  int m_depth = 0;
  UINT m_baseState;
};
