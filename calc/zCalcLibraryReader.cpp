/*
 * Serves formula bytes from a form library block, which a successful OpenBytes leaves open for
 * CloseBytes to close.
 */
#include "calc/zCalcLibraryReader.h"

#include "calc/zCalcFormPass.h"
#include "formlib/status.h"

// Virtual calls still reach this class's CloseBytes here, and m_block still exists; neither holds
// in the base destructor.
zCalcLibraryReader::~zCalcLibraryReader() { Close(); }

bool zCalcLibraryReader::GetFormName(std::uint16_t index, zbsId8* name, std::uint16_t* attribute) const {
  return m_names != nullptr && m_names->GetFormName(index, name, attribute);
}

zbsStatus zCalcLibraryReader::OpenBytes(const std::uint8_t** data, std::uint32_t* size) {
  const zbsStatus status = m_block.Open();
  if (status != 0) return status;
  *data = m_block.GetData();
  *size = m_block.GetDataSize();
  // The block did open, so this failure must close it again.
  if (*data == nullptr) {
    (void)m_block.Close();  // closing after a read loses nothing
    return zfd::kNoData;
  }
  return 0;
}

void zCalcLibraryReader::CloseBytes() { (void)m_block.Close(); }  // closing after a read loses nothing
