// Key-pair tables of fixed block ids: unsorted fixed tables of records of two
// eight-character keys. 4250 and 4251 belong to the guided interview, 4161
// and 4162 to electronic filing (the form and field lists of its identity
// and item records).
#pragma once

#include "formlib/zfdTableBlock.h"

class zfdKeyPairBlock4250 : public zfdKeyPairTableBlock {
 public:
  explicit zfdKeyPairBlock4250(zfdFormDefBase* owner) : zfdKeyPairTableBlock(owner, 4250) {}
};

class zfdKeyPairBlock4251 : public zfdKeyPairTableBlock {
 public:
  explicit zfdKeyPairBlock4251(zfdFormDefBase* owner) : zfdKeyPairTableBlock(owner, 4251) {}
};

class zfdKeyPairBlock4161 : public zfdKeyPairTableBlock {
 public:
  explicit zfdKeyPairBlock4161(zfdFormDefBase* owner) : zfdKeyPairTableBlock(owner, 4161) {}
};

class zfdKeyPairBlock4162 : public zfdKeyPairTableBlock {
 public:
  explicit zfdKeyPairBlock4162(zfdFormDefBase* owner) : zfdKeyPairTableBlock(owner, 4162) {}
};
