// A formula reader over a formula block of a form definition in the form
// library: formula n is block 12999 + n, function n block 13299 + n. The
// run's form-name table is that of the per-form state being calculated.
#pragma once

#include <cstdint>

#include "calc/zCalcFormulaMachine.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdFormDef.h"

class zCalcFormPass;

class zCalcLibraryReader : public zCalcFormulaReader {
 public:
  static constexpr std::uint16_t kFirstFormula = 12999;
  static constexpr std::uint16_t kFirstFunction = 13299;

  zCalcLibraryReader(zfdFormDef* definition, std::uint16_t blockId, const zCalcFormPass* names)
      : m_block(definition, blockId), m_definition(definition), m_names(names) {}
  ~zCalcLibraryReader() override;

  bool GetFormName(std::uint16_t index, zbsId8* name, std::uint16_t* attribute) const override;
  zfdFormDef* GetDefinition() const override { return m_definition; }
  const zCalcFormPass* GetNames() const { return m_names; }

 protected:
  ZBS_NODISCARD zbsStatus OpenBytes(const std::uint8_t** data, std::uint32_t* size) override;
  void CloseBytes() override;

 private:
  zfdDataBlock m_block;
  zfdFormDef* m_definition;
  const zCalcFormPass* m_names;
};
