// Whole 1998 returns recalculated through the default form library: each
// row is a short description of the entries and the lines expected, worked
// out by hand from the 1998 Form 1040 instructions, the Schedule D and SE
// instructions, the Tax Table and the Tax Rate Schedules (the working is in
// the comment above each row).
#include <gtest/gtest.h>

#include "tests/library/default_return.h"

namespace {

struct ReturnCase {
  const char* name;
  const char* entries;
  const char* expected;
};

const ReturnCase kReturns[] = {
    // Single, one W-2. AGI 30,000 - standard 4,250 = 25,750; - 2,700 = 23,050.
    // Table row 23,050-23,100: 23,075 x 15% = 3,461.25 -> 3,461.
    // Withheld 4,000 - 3,461 = 539 overpaid.
    {"single",
     "F1040.FS=1 F1040.L6A=1 W2#1.EIN=123456789 W2#1.BOX1=30000 W2#1.BOX2=4000",
     "F1040.L6D=1 F1040.L7=30000 F1040.L22=30000 F1040.L33=30000 F1040.L36=4250 F1040.L37=25750 "
     "F1040.L38=2700 F1040.L39=23050 F1040.L40=3461 F1040.L43=none F1040.L49=3461 F1040.L56=3461 "
     "F1040.L57=4000 F1040.L64=4000 F1040.L65=539 F1040.L66A=539 F1040.L68=none"},
    // Married filing jointly, two W-2s, interest and dividends straight from
    // the 1099s (no Schedule B), two children. Income 75,000 + 1,200 + 800 =
    // 77,000; standard 7,100 -> 69,900; 4 x 2,700 = 10,800 -> 59,100.
    // Row 59,100-59,150: 6,352.50 + (59,125 - 42,350) x 28% = 11,049.50 -> 11,050.
    // Child tax credit 2 x 400 = 800 (AGI under 110,000). 11,050 - 800 = 10,250;
    // withheld 9,000 -> owe 1,250.
    {"married filing jointly",
     "F1040.FS=2 F1040.L6A=1 F1040.L6B=1 F1040.DEPNAME[1]=Ann F1040.DEPCTC[1]=1 F1040.DEPNAME[2]=Bob "
     "F1040.DEPCTC[2]=1 W2#1.BOX1=40000 W2#1.BOX2=5000 W2#2.BOX1=35000 W2#2.BOX2=4000 F1099INT#1.BOX1=1200 "
     "F1099DIV#1.BOX1A=800 F1099DIV#1.BOX1B=800",
     "F1040.L6C=2 F1040.L6D=4 F1040.L7=75000 F1040.L8A=1200 F1040.L9=800 F1040.L22=77000 F1040.L33=77000 "
     "F1040.L36=7100 F1040.L38=10800 F1040.L39=59100 F1040.L40=11050 F1040.L43=800 F1040.L48=800 "
     "F1040.L49=10250 F1040.L56=10250 F1040.L57=9000 F1040.L65=none F1040.L68=1250"},
    // Married filing separately: 60,000 - 3,550 = 56,450 - 2,700 = 53,750.
    // Row 53,750-53,800: 11,569.25 + (53,775 - 51,150) x 31% = 12,383.00.
    {"married filing separately",
     "F1040.FS=3 F1040.L6A=1 W2#1.BOX1=60000 W2#1.BOX2=12000",
     "F1040.L36=3550 F1040.L38=2700 F1040.L39=53750 F1040.L40=12383 F1040.L57=12000 F1040.L68=383"},
    // Head of household, one qualifying child: 45,000 - 6,250 = 38,750 - 5,400
    // = 33,350. Row 33,350-33,400: 33,375 x 15% = 5,006.25 -> 5,006; credit 400
    // -> 4,606; withheld 6,000 -> 1,394 refunded.
    {"head of household",
     "F1040.FS=4 F1040.L6A=1 F1040.DEPNAME[1]=Cy F1040.DEPCTC[1]=1 W2#1.BOX1=45000 W2#1.BOX2=6000",
     "F1040.L6D=2 F1040.L36=6250 F1040.L38=5400 F1040.L39=33350 F1040.L40=5006 F1040.L43=400 F1040.L49=4606 "
     "F1040.L65=1394 F1040.L66A=1394"},
    // Qualifying widow(er): the joint standard deduction and schedule. 50,000 -
    // 7,100 - 5,400 = 37,500; row 37,500-37,550: 37,525 x 15% = 5,628.75 -> 5,629;
    // credit 400 -> 5,229 owed.
    {"qualifying widow(er)",
     "F1040.FS=5 F1040.L6A=1 F1040.DEPNAME[1]=Di F1040.DEPCTC[1]=1 W2#1.BOX1=50000",
     "F1040.L36=7100 F1040.L39=37500 F1040.L40=5629 F1040.L43=400 F1040.L56=5229 F1040.L68=5229"},
    // The last row of the Tax Table: 106,949 - 4,250 - 2,700 = 99,999; row
    // 99,950-100,000: 13,896.50 + (99,975 - 61,400) x 31% = 25,854.75 -> 25,855.
    {"tax table below 100,000",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=106949",
     "F1040.L39=99999 F1040.L40=25855"},
    // From 100,000 the schedule itself: 13,896.50 + 38,600 x 31% = 25,862.50 -> 25,863.
    {"tax rate schedule from 100,000",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=106950",
     "F1040.L39=100000 F1040.L40=25863"},
    // Itemizing: medical 5,000 - 7.5% of 50,000 (3,750) = 1,250; taxes 4,000;
    // interest 3,000; gifts 400; job expenses 1,200 - 2% (1,000) = 200. Total
    // 8,850 over the standard 4,250: 50,000 - 8,850 - 2,700 = 38,450. Row
    // 38,450-38,500: 3,802.50 + (38,475 - 25,350) x 28% = 7,477.50 -> 7,478.
    {"itemized deductions over the standard deduction",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=50000 SCHA.L1=5000 SCHA.L5=2500 SCHA.L6=1500 SCHA.L10=3000 "
     "SCHA.L15=400 SCHA.L20=1200",
     "SCHA.L3=3750 SCHA.L4=1250 SCHA.L9=4000 SCHA.L14=3000 SCHA.L18=400 SCHA.L25=1000 SCHA.L26=200 "
     "SCHA.LIMIT=0 SCHA.L28=8850 F1040.L36=8850 F1040.L39=38450 F1040.L40=7478"},
    // Itemized 1,000 under the standard 4,250: 20,000 - 4,250 - 2,700 = 13,050;
    // row 13,050-13,100: 13,075 x 15% = 1,961.25 -> 1,961.
    {"standard deduction over itemized deductions",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=20000 SCHA.L5=1000",
     "SCHA.L28=1000 F1040.L36=4250 F1040.L39=13050 F1040.L40=1961"},
    // Exemption phase-out, joint: 250,000 is 63,200 over 186,800; 63,200 / 2,500
    // = 25.28 -> 26 x 2% = 52%; 10,800 x 52% = 5,616 -> 5,184. 250,000 - 7,100 -
    // 5,184 = 237,716; schedule 39,770 + 81,766 x 36% = 69,205.76 -> 69,206. The
    // child tax credit is gone: 140 x 50 = 7,000 over 800.
    {"exemption phase-out",
     "F1040.FS=2 F1040.L6A=1 F1040.L6B=1 F1040.DEPNAME[1]=Ed F1040.DEPCTC[1]=1 F1040.DEPNAME[2]=Flo "
     "F1040.DEPCTC[2]=1 W2#1.BOX1=250000",
     "F1040.L6D=4 F1040.L38=5184 F1040.L39=237716 F1040.L40=69206 F1040.L43=0 F1040.L49=69206"},
    // Child tax credit phase-out, head of household: 80,500 is 5,500 over 75,000
    // -> 6 x 50 = 300 off 800 = 500. 80,500 - 6,250 - 8,100 = 66,150; row
    // 66,150-66,200: 5,092.50 + (66,175 - 33,950) x 28% = 14,115.50 -> 14,116.
    {"child tax credit phase-out",
     "F1040.FS=4 F1040.L6A=1 F1040.DEPNAME[1]=Gus F1040.DEPCTC[1]=1 F1040.DEPNAME[2]=Hal F1040.DEPCTC[2]=1 "
     "W2#1.BOX1=80500",
     "F1040.L38=8100 F1040.L39=66150 F1040.L40=14116 F1040.L43=500 F1040.L49=13616"},
    // Married filing separately over both thresholds. Schedule A 18,000 less the
    // smaller of 80% (14,400) and 3% of (120,250 - 62,250) = 1,740 -> 16,260.
    // Exemption: 120,250 - 93,400 = 26,850 / 1,250 = 21.48 -> 22 x 2% = 44% of
    // 2,700 = 1,188 -> 1,512. 120,250 - 16,260 - 1,512 = 102,478; schedule
    // 19,885 + 24,503 x 36% = 28,706.08 -> 28,706.
    {"itemized deduction limit and exemption phase-out, separate",
     "F1040.FS=3 F1040.L6A=1 W2#1.BOX1=120250 SCHA.L5=6000 SCHA.L10=10000 SCHA.L15=2000",
     "SCHA.TOTAL=18000 SCHA.LIMIT=1740 SCHA.L28=16260 F1040.L36=16260 F1040.L38=1512 F1040.L39=102478 "
     "F1040.L40=28706"},
    // Self-employed with every schedule. Schedule C: 40,000 - (1,000 + 2,000 +
    // 500 meals after the 50% cut) = 36,500; second business 10,000 - 12,000 =
    // -2,000; line 12 = 34,500. SE: 34,500 x 92.35% = 31,860.75 -> 31,861; x 15.3%
    // = 4,874.73 -> 4,875; half 2,437.50 -> 2,438. Schedule B: 300 + (250 + 50) +
    // 100 entered = 700; dividends 500. Schedule D: short -5,000, long 1,000,
    // net -4,000 limited to -3,000; carryover 5,000 - (3,000 + 1,000) = 1,000
    // short-term. IRA 5,000. Income 700 + 500 + 34,500 - 3,000 + 5,000 = 37,700;
    // AGI 35,262; - 4,250 - 2,700 = 28,312; row 28,300-28,350: 3,802.50 + 2,975 x
    // 28% = 4,635.50 -> 4,636. Total tax 4,636 + 4,875 = 9,511; withheld 500.
    {"self-employed with schedules B, C, D and SE",
     "F1040.FS=1 F1040.L6A=1 SCHC#1.L1=40000 SCHC#1.L8=1000 SCHC#1.L18=2000 SCHC#1.L24B=1000 "
     "SCHC#2.L1=10000 SCHC#2.L27=12000 SCHSE#1.NAME=Ida F1099INT#1.PAYER=Bank F1099INT#1.BOX1=300 "
     "F1099INT#2.PAYER=Thrift F1099INT#2.BOX1=250 F1099INT#2.BOX3=50 SCHB.XPAYER[1]=Loan SCHB.XAMOUNT[1]=100 "
     "F1099DIV#1.PAYER=Fund F1099DIV#1.BOX1A=500 F1099DIV#1.BOX1B=500 SCHD.STSALES[1]=1000 "
     "SCHD.STCOST[1]=6000 SCHD.LTSALES[1]=3000 SCHD.LTCOST[1]=2000 F1099R#1.IRA=1 F1099R#1.BOX1=5000 "
     "F1099R#1.BOX2A=5000 F1099R#1.BOX4=500",
     "SCHC#1.L24C=500 SCHC#1.L28=3500 SCHC#1.L31=36500 SCHC#2.L31=-2000 F1040.L12=34500 SCHSE#1.L4=31861 "
     "SCHSE#1.L5=4875 SCHSE#1.L6=2438 SCHSE#1.LONG=0 SCHSE#1.B12=none SCHB.IAMOUNT[1]=300 SCHB.IAMOUNT[2]=300 SCHB.IAMOUNT[3]=none SCHB.L2=700 "
     "SCHB.L4=700 SCHB.DAMOUNT[1]=500 SCHB.L10=500 F1040.L8A=700 F1040.L9=500 SCHD.STGAIN[1]=-5000 "
     "SCHD.L7=-5000 SCHD.L16=1000 SCHD.L17=-4000 SCHD.L18=-3000 SCHD.STCARRY=1000 SCHD.LTCARRY=none "
     "SCHD.L54=none F1040.L13=-3000 F1040.L15A=5000 F1040.L15B=5000 F1040.L22=37700 F1040.L27=2438 "
     "F1040.L33=35262 F1040.L39=28312 F1040.L40=4636 F1040.L50=4875 F1040.L56=9511 F1040.L57=500 "
     "F1040.L68=9011"},
    // A long-term loss carried over: short 1,000, long -8,000, net -7,000 of
    // which 3,000 is allowed. 40,000 - 3,000 - 4,250 - 2,700 = 30,050. Capital
    // Loss Carryover Worksheet: line 1 (Form 1040, line 37, before exemptions)
    // 32,750; line 3 = 32,750 + 3,000 = 35,750; line 4 = 3,000; no short-term
    // loss (line 5 = 0); long-term: 8,000 - (1,000 + (3,000 - 0)) = 4,000.
    {"long-term loss carryover",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=40000 SCHD.STSALES[1]=2000 SCHD.STCOST[1]=1000 "
     "SCHD.LTSALES[1]=1000 SCHD.LTCOST[1]=9000",
     "SCHD.L7=1000 SCHD.L16=-8000 SCHD.L17=-7000 SCHD.L18=-3000 F1040.L13=-3000 F1040.L37=32750 "
     "F1040.L39=30050 SCHD.STCARRY=none SCHD.LTCARRY=4000 SCHD.L54=none"},
    // The worksheet with line 37 below zero: wages 2,000, a short-term loss of
    // 5,000, 3,000 allowed. Line 22 -1,000; line 37 -1,000 - 4,250 = -5,250.
    // Worksheet line 3: -5,250 + 3,000 = -2,250, so 0; line 4 = 0 (no loss was
    // used up); short-term carryover 5,000 - (0 + 0) = 5,000.
    {"capital loss carryover, line 37 below zero",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=2000 SCHD.STSALES[1]=1000 SCHD.STCOST[1]=6000",
     "SCHD.L7=-5000 SCHD.L16=0 SCHD.L18=-3000 F1040.L22=-1000 F1040.L37=-5250 F1040.L39=0 "
     "SCHD.STCARRY=5000 SCHD.LTCARRY=none"},
    // Line 37 exactly zero: wages 7,250, a short-term loss of 5,000. 7,250 -
    // 3,000 - 4,250 = 0. Line 3 = 0 + 3,000; line 4 = 3,000; short-term
    // carryover 5,000 - 3,000 = 2,000.
    {"capital loss carryover, line 37 zero",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=7250 SCHD.STSALES[1]=1000 SCHD.STCOST[1]=6000",
     "F1040.L37=0 SCHD.STCARRY=2000 SCHD.LTCARRY=none"},
    // A long-term loss with line 37 below zero: wages 6,250, long-term loss
    // 5,000. 6,250 - 3,000 - 4,250 = -1,000. Line 3 = -1,000 + 3,000 = 2,000;
    // line 4 = 2,000; no short-term loss (line 5 = 0, line 11 = 2,000);
    // long-term carryover 5,000 - (0 + 2,000) = 3,000.
    {"long-term capital loss carryover, line 37 below zero",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=6250 SCHD.LTSALES[1]=1000 SCHD.LTCOST[1]=6000",
     "SCHD.L7=0 SCHD.L16=-5000 SCHD.L18=-3000 F1040.L37=-1000 SCHD.STCARRY=none SCHD.LTCARRY=3000"},
    // Long Schedule SE: wages of 65,000 (social security wages 65,000) and a
    // business earning 20,000. Net earnings 20,000 x 92.35% = 18,470; 65,000 +
    // 18,470 passes 68,400, so Section B. Line 9: 68,400 - 65,000 = 3,400;
    // line 10: 3,400 x 12.4% = 421.60 -> 422; line 11: 18,470 x 2.9% = 535.63
    // -> 536; line 12: 958; line 13: 479. Income 85,000 - 479 = 84,521;
    // - 4,250 = 80,271; - 2,700 = 77,571. Row 77,550-77,600: 13,896.50 +
    // (77,575 - 61,400) x 31% = 18,910.75 -> 18,911. Total tax 18,911 + 958 =
    // 19,869; withheld 9,000; owed 10,869.
    {"long schedule SE with wages",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=65000 W2#1.BOX2=9000 W2#1.BOX3=65000 SCHC#1.L1=20000 SCHSE#1.OWNER=1",
     "SCHSE#1.L2=20000 SCHSE#1.L3=20000 SCHSE#1.LONG=1 SCHSE#1.L4=none SCHSE#1.L5=none SCHSE#1.B4A=18470 "
     "SCHSE#1.B6=18470 SCHSE#1.B7=68400 SCHSE#1.B8A=65000 SCHSE#1.B8C=65000 SCHSE#1.B9=3400 SCHSE#1.B10=422 "
     "SCHSE#1.B11=536 SCHSE#1.B12=958 SCHSE#1.B13=479 F1040.L27=479 F1040.L33=84521 F1040.L39=77571 "
     "F1040.L40=18911 F1040.L50=958 F1040.L56=19869 F1040.L57=9000 F1040.L68=10869"},
    // The choice of schedule at its boundary, social security wages 60,000.
    // A profit of 9,096 gives net earnings 8,400.16 -> 8,400: 60,000 + 8,400 is
    // not more than 68,400, so the short schedule: 8,400 x 15.3% = 1,285.20 ->
    // 1,285; half 642.50 -> 643.
    {"schedule SE at the base: short",
     "F1040.FS=1 W2#1.BOX1=60000 W2#1.BOX3=60000 SCHC#1.L1=9096 SCHSE#1.OWNER=1",
     "SCHSE#1.LONG=0 SCHSE#1.L4=8400 SCHSE#1.L5=1285 SCHSE#1.L6=643 SCHSE#1.B12=none F1040.L50=1285 "
     "F1040.L27=643"},
    // A profit of 9,097: 8,401.08 -> 8,401 passes the base by one dollar: the
    // long schedule. Line 9: 8,400; line 10: 8,400 x 12.4% = 1,041.60 -> 1,042;
    // line 11: 8,401 x 2.9% = 243.63 -> 244; line 12: 1,286; line 13: 643.
    {"schedule SE past the base: long",
     "F1040.FS=1 W2#1.BOX1=60000 W2#1.BOX3=60000 SCHC#1.L1=9097 SCHSE#1.OWNER=1",
     "SCHSE#1.LONG=1 SCHSE#1.L4=none SCHSE#1.B6=8401 SCHSE#1.B9=8400 SCHSE#1.B10=1042 SCHSE#1.B11=244 "
     "SCHSE#1.B12=1286 SCHSE#1.B13=643 F1040.L50=1286 F1040.L27=643"},
    // Social security wages and tips (boxes 3 and 7) over the base on their
    // own: line 9 is 0, only the 2.9% remains. 10,000 x 92.35% = 9,235; x 2.9%
    // = 267.82 -> 268; half 134.
    {"schedule SE with wages over the base",
     "W2#1.BOX1=72000 W2#1.BOX3=66000 W2#1.BOX7=4000 SCHC#1.L1=10000 SCHSE#1.OWNER=1",
     "SCHSE#1.LONG=1 SCHSE#1.B8A=70000 SCHSE#1.B9=0 SCHSE#1.B10=0 SCHSE#1.B11=268 SCHSE#1.B12=268 "
     "SCHSE#1.B13=134"},
    // Both spouses self-employed, each with wages. Yours: W-2 50,000, business
    // 30,000: net earnings 27,705; 77,705 passes the base: line 9 18,400; line
    // 10: 18,400 x 12.4% = 2,281.60 -> 2,282; line 11: 27,705 x 2.9% = 803.45 ->
    // 803; line 12: 3,085; line 13: 1,542.50 -> 1,543. Your spouse's: W-2
    // 30,000, business 10,000 - 2,000 = 8,000: net earnings 7,388; 37,388 is
    // under the base: short, 7,388 x 15.3% = 1,130.36 -> 1,130; half 565. Line
    // 50: 4,215; line 27: 2,108. Income 80,000 + 38,000 = 118,000; AGI
    // 115,892; - 7,100 - 5,400 = 103,392; schedule 23,138.50 + 1,092 x 31% =
    // 23,477.02 -> 23,477. Total tax 27,692; withheld 9,000; owed 18,692.
    {"both spouses self-employed with wages",
     "F1040.FS=2 F1040.L6A=1 F1040.L6B=1 W2#1.BOX1=50000 W2#1.BOX2=6000 W2#1.BOX3=50000 W2#2.OWNER=2 "
     "W2#2.BOX1=30000 W2#2.BOX2=3000 W2#2.BOX3=30000 SCHC#1.L1=30000 SCHC#2.OWNER=2 SCHC#2.L1=10000 "
     "SCHC#2.L27=2000 SCHSE#1.OWNER=1 SCHSE#2.OWNER=2",
     "SCHSE#1.L2=30000 SCHSE#1.LONG=1 SCHSE#1.B8A=50000 SCHSE#1.B9=18400 SCHSE#1.B10=2282 SCHSE#1.B11=803 "
     "SCHSE#1.B12=3085 SCHSE#1.B13=1543 SCHSE#2.L2=8000 SCHSE#2.LONG=0 SCHSE#2.L4=7388 SCHSE#2.L5=1130 "
     "SCHSE#2.L6=565 F1040.L12=38000 F1040.L27=2108 F1040.L33=115892 F1040.L39=103392 F1040.L40=23477 "
     "F1040.L50=4215 F1040.L56=27692 F1040.L57=9000 F1040.L68=18692"},
    // Both spouses self-employed without wages: the base applies to each.
    // Yours: 50,000 x 92.35% = 46,175; x 15.3% = 7,064.78 -> 7,065; half
    // 3,532.50 -> 3,533. Your spouse's: 80,000 -> 73,880, over the base:
    // 10,465.20 + 5,480 x 2.9% = 10,624.12 -> 10,624; half 5,312. Line 50:
    // 17,689; line 27: 8,845. AGI 121,155; - 7,100 - 5,400 = 108,655;
    // 23,138.50 + 6,355 x 31% = 25,108.55 -> 25,109; total 42,798, all owed.
    {"both spouses self-employed without wages",
     "F1040.FS=2 F1040.L6A=1 F1040.L6B=1 SCHC#1.L1=50000 SCHC#2.OWNER=2 SCHC#2.L1=80000 SCHSE#1.OWNER=1 "
     "SCHSE#2.OWNER=2",
     "SCHSE#1.L4=46175 SCHSE#1.L5=7065 SCHSE#1.L6=3533 SCHSE#2.L4=73880 SCHSE#2.L5=10624 SCHSE#2.L6=5312 "
     "SCHSE#2.LONG=0 F1040.L50=17689 F1040.L27=8845 F1040.L33=121155 F1040.L39=108655 F1040.L40=25109 "
     "F1040.L56=42798 F1040.L68=42798"},
    // A retiree, 65 or older, whose benefits had tax withheld, with a pension
    // and gambling winnings from a W-2G. Benefits worksheet: half of 12,000 =
    // 6,000 + 21,000 = 27,000; 2,000 over 25,000; taxable 1,000. Income 20,000
    // + 1,000 + 1,000 = 22,000; - 5,300 (4,250 + 1,050) - 2,700 = 14,000; row
    // 14,000-14,050: 14,025 x 15% = 2,103.75 -> 2,104. Withheld: 2,000 from
    // the pension, 1,200 from the benefits (SSA-1099), 250 from the W-2G:
    // 3,450; refund 1,346.
    {"benefits and winnings with tax withheld",
     "F1040.FS=1 F1040.L6A=1 F1040.AGE65=1 F1040.L20A=12000 F1040.SSWH=1200 F1040.L21=1000 "
     "F1040.OWSRC[1]=W-2G F1040.OWAMT[1]=250 F1099R#1.BOX1=20000 F1099R#1.BOX2A=20000 F1099R#1.BOX4=2000",
     "F1040.L20B=1000 F1040.L22=22000 F1040.L36=5300 F1040.L39=14000 F1040.L40=2104 F1040.L56=2104 "
     "F1040.L57=3450 F1040.L64=3450 F1040.L65=1346 F1040.L68=none"},
    // Schedule D, Part IV: a long-term gain of 20,000. 80,000 - 4,250 - 2,700 =
    // 73,050. Lines 22 and 27 20,000; 28: 53,050; 29 and 30: 25,350; 31 and 32:
    // 53,050, taxed from the table (row 53,050-53,100: 3,802.50 + 27,725 x 28% =
    // 11,565.50 -> 11,566); 36: 0; 38 and 40: 20,000 at 20% = 4,000; 49:
    // 73,050, nothing at 28%. 15,566 against 17,516 on all of line 39 (row
    // 73,050-73,100: 13,896.50 + 11,675 x 31% = 17,515.75).
    {"capital gain at 20%",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=60000 SCHD.LTSALES[1]=30000 SCHD.LTCOST[1]=10000",
     "SCHD.L16=20000 SCHD.L17=20000 SCHD.TO1040=20000 F1040.L13=20000 F1040.L39=73050 SCHD.L27=20000 "
     "SCHD.L28=53050 SCHD.L29=25350 SCHD.L32=53050 SCHD.L33=11566 SCHD.L36=0 SCHD.L40=20000 SCHD.L41=4000 "
     "SCHD.L51=0 SCHD.L52=15566 SCHD.L53=17516 SCHD.L54=15566 F1040.TAXREG=17516 F1040.L40=15566"},
    // Part IV in the 15% bracket: 30,000 - 4,250 - 2,700 = 23,050 with a gain of
    // 10,000. Line 32 13,050 (13,075 x 15% = 1,961.25 -> 1,961); line 36 23,050 -
    // 13,050 = 10,000 at 10% = 1,000; 2,961 against 3,461.
    {"capital gain at 10%",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=20000 SCHD.LTSALES[1]=15000 SCHD.LTCOST[1]=5000",
     "F1040.L39=23050 SCHD.L32=13050 SCHD.L33=1961 SCHD.L36=10000 SCHD.L37=1000 SCHD.L40=0 SCHD.L52=2961 "
     "SCHD.L53=3461 F1040.L40=2961"},
    // Capital gain distributions without Schedule D: line 13 1,000; 31,000 -
    // 4,250 - 2,700 = 24,050 (table 3,611). Capital Gain Tax Worksheet: line 8
    // 1,000; 9: 23,050; 10: 24,050; 13: 23,050 (table 3,461); 17: 1,000 at 10% =
    // 100; 21: 0; 31: 0. 3,561.
    {"capital gain distributions without Schedule D",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=30000 F1099DIV#1.BOX1A=1000 F1099DIV#1.BOX1C=1000",
     "F1040.L9=0 F1040.L13=1000 F1040.L39=24050 F1040.TAXREG=3611 F1040.CGTAX=3561 F1040.L40=3561"},
    // Social security benefits, both 65 or older. Worksheet: half of 20,000 =
    // 10,000 + 32,000 other income = 42,000 - 32,000 = 10,000; none over 12,000;
    // half of 10,000 = 5,000 taxable. Income 2,000 + 30,000 + 5,000 = 37,000;
    // standard 7,100 + 2 x 850 = 8,800 -> 28,200 - 5,400 = 22,800; row
    // 22,800-22,850: 22,825 x 15% = 3,423.75 -> 3,424; withheld 3,000.
    {"social security benefits and age 65",
     "F1040.FS=2 F1040.L6A=1 F1040.L6B=1 F1040.AGE65=1 F1040.SPAGE65=1 F1040.L20A=20000 "
     "F1099INT#1.BOX1=2000 F1099R#1.BOX1=30000 F1099R#1.BOX2A=30000 F1099R#1.BOX4=3000",
     "F1040.L16A=30000 F1040.L16B=30000 F1040.L20B=5000 F1040.L22=37000 F1040.L35A=2 F1040.L36=8800 "
     "F1040.L39=22800 F1040.L40=3424 F1040.L68=424"},
    // A dependent: the larger of 700 and earned income + 250 = 3,250, no
    // exemption. 4,500 - 3,250 = 1,250; row 1,250-1,275: 1,262.50 x 15% =
    // 189.375 -> 189.
    {"dependent's standard deduction",
     "F1040.FS=1 F1040.CANCLAIM=1 W2#1.BOX1=3000 W2#1.BOX2=100 F1099INT#1.BOX1=1500",
     "F1040.L6D=0 F1040.L36=3250 F1040.L38=0 F1040.L39=1250 F1040.L40=189 F1040.L68=89"},
    // A blind dependent adds 1,050: 4,300 -> 200; row 200-225: 212.50 x 15% =
    // 31.875 -> 32.
    {"blind dependent",
     "F1040.FS=1 F1040.CANCLAIM=1 F1040.BLIND=1 W2#1.BOX1=3000 F1099INT#1.BOX1=1500",
     "F1040.L35A=1 F1040.L36=4300 F1040.L39=200 F1040.L40=32"},
};

class DefaultReturnCases : public DefaultReturnTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(DefaultReturnCases, RecalculatesTheReturn) {
  const ReturnCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Enter(c.entries));
  ASSERT_EQ(Drain(), 0);
  Expect(c.expected);
}

// The Tax Summary shows Form 1040's main lines as they stand.
TEST_P(DefaultReturnCases, TheTaxSummaryShowsForm1040sLines) {
  const ReturnCase& c = GetParam();
  ASSERT_NE(Form("TAXSUM", 0), nullptr);
  ASSERT_NO_FATAL_FAILURE(Enter(c.entries));
  ASSERT_EQ(Drain(), 0);
  const char* const kLines[][2] = {
      {"WAGES", "L7"},     {"INTEREST", "L8A"}, {"DIVIDEND", "L9"},  {"BUSINESS", "L12"}, {"CAPGAIN", "L13"},
      {"TOTINC", "L22"},   {"ADJUST", "L32"},   {"AGI", "L33"},      {"DEDUCT", "L36"},   {"EXEMPT", "L38"},
      {"TAXINC", "L39"},   {"TAX", "L40"},      {"CREDITS", "L48"},  {"OTHTAX", "L50"},   {"TOTTAX", "L56"},
      {"WITHHELD", "L57"}, {"PAYMENTS", "L64"}, {"REFUND", "L66A"}, {"OWED", "L68"}};
  for (const auto& line : kLines) {
    EXPECT_EQ(Get(std::string("TAXSUM.") + line[0]), Get(std::string("F1040.") + line[1])) << line[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Returns1998, DefaultReturnCases, ::testing::ValuesIn(kReturns),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != 0; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace

namespace {

class DefaultReturnChanges : public DefaultReturnTest {};

// Later entries flow through the lines already figured: a second W-2, then
// itemized deductions that pass the standard deduction and fall back below it.
TEST_F(DefaultReturnChanges, EditsRecalculateTheLinesThatDependOnThem) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=1 F1040.L6A=1 W2#1.BOX1=30000"));
  ASSERT_EQ(Drain(), 0);
  Expect("F1040.L39=23050 F1040.L40=3461");
  // 40,000 - 4,250 - 2,700 = 33,050; 3,802.50 + 7,725 x 28% = 5,965.50.
  ASSERT_NO_FATAL_FAILURE(Enter("W2#2.BOX1=10000"));
  ASSERT_EQ(Drain(), 0);
  Expect("F1040.L7=40000 F1040.L36=4250 F1040.L39=33050 F1040.L40=5966");
  // 40,000 - 6,000 - 2,700 = 31,300; 3,802.50 + 5,975 x 28% = 5,475.50.
  ASSERT_NO_FATAL_FAILURE(Enter("SCHA.L10=6000"));
  ASSERT_EQ(Drain(), 0);
  Expect("SCHA.L28=6000 F1040.L36=6000 F1040.L39=31300 F1040.L40=5476");
  ASSERT_NO_FATAL_FAILURE(Enter("SCHA.L10=1000"));
  ASSERT_EQ(Drain(), 0);
  Expect("SCHA.L28=1000 F1040.L36=4250 F1040.L39=33050 F1040.L40=5966");
}

// Each Schedule SE copy names its person from the return's heading unless a
// name is entered on it.
TEST_F(DefaultReturnChanges, ScheduleSeNamesItsPerson) {
  ASSERT_NO_FATAL_FAILURE(Enter("F1040.FS=2 F1040.FNAME=Al F1040.LNAME=Lee F1040.SPFNAME=Bo F1040.SPLNAME=Lee "
                                "F1040.SSN=111223333 F1040.SPSSN=444556666 SCHSE#1.OWNER=2 SCHSE#2.NAME=Other"));
  ASSERT_EQ(Drain(), 0);
  auto text = [&](const std::string& place) {
    const Place p = ParsePlace(place);
    zbsStatus st = 0;
    const ztfField* entry = Form(p.form, p.copy)->GetField(&st, Field(Form(p.form, p.copy), p.field), 0, false);
    zbsString out;
    if (entry == nullptr || !entry->HasValue() || entry->GetValue().GetText(out) != 0) return std::string("(none)");
    return std::string(out.GetText() != nullptr ? out.GetText() : "");
  };
  EXPECT_EQ(text("SCHSE#1.NAME"), "Bo Lee");
  EXPECT_EQ(text("SCHSE#1.SSN"), "444-55-6666");
  EXPECT_EQ(text("SCHSE#2.NAME"), "Other");
  EXPECT_EQ(text("SCHSE#2.SSN"), "111-22-3333");
}

}  // namespace
