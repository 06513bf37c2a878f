// Whole 1998 returns: each row is a short description of the entries and
// the lines expected, worked out by hand from the 1998 Form 1040
// instructions, the Tax Table and the Tax Rate Schedules (the working is in
// the comment above each row). The rows are entered on the forms
// (returns_test.cpp) and answered through the interview (interview_test.cpp).
#pragma once

#include <string>

struct ReturnCase {
  const char* name;
  const char* entries;
  const char* expected;
};

inline const ReturnCase kReturns[] = {
    // Single, two W-2s and interest from a 1099-INT. Income 40,000 + 1,000 =
    // 41,000 - 4,250 - 2,700 = 34,050; row 34,050-34,100: 3,802.50 + (34,075 -
    // 25,350) x 28% = 6,245.50 -> 6,246. Withheld 5,500 -> owe 746.
    {"single with two W-2s and interest",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=30000 W2#1.BOX2=4000 W2#2.BOX1=10000 W2#2.BOX2=1500 F1099INT#1.BOX1=1000",
     "F1040.L7=40000 F1040.L8A=1000 F1040.L22=41000 F1040.L36=4250 F1040.L39=34050 F1040.L40=6246 "
     "F1040.L57=5500 F1040.L68=746"},
    // Married filing jointly, two children, a pension on a 1099-R and Schedule
    // A: taxes 5,000, mortgage interest 6,000, gifts 1,000 = 12,000 over the
    // standard 7,100. 70,000 - 12,000 - 10,800 = 47,200; row 47,200-47,250:
    // 6,352.50 + (47,225 - 42,350) x 28% = 7,717.50 -> 7,718; credit 800 ->
    // 6,918; withheld 8,000 -> 1,082 overpaid.
    {"married filing jointly with dependents, a 1099-R and Schedule A",
     "F1040.FS=2 F1040.L6A=1 F1040.L6B=1 F1040.DEPNAME[1]=Ann F1040.DEPCTC[1]=1 F1040.DEPNAME[2]=Bob "
     "F1040.DEPCTC[2]=1 W2#1.BOX1=60000 W2#1.BOX2=7000 F1099R#1.BOX1=10000 F1099R#1.BOX2A=10000 "
     "F1099R#1.BOX4=1000 SCHA.L5=3000 SCHA.L6=2000 SCHA.L10=6000 SCHA.L15=1000",
     "F1040.L6D=4 F1040.L7=60000 F1040.L16A=10000 F1040.L16B=10000 F1040.L22=70000 F1040.L33=70000 "
     "SCHA.L28=12000 F1040.L36=12000 F1040.L38=10800 F1040.L39=47200 F1040.L40=7718 F1040.L43=800 "
     "F1040.L56=6918 F1040.L57=8000 F1040.L65=1082"},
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
     "SCHC#2.L1=10000 SCHC#2.L27=12000 SCHSE.NAME=Ida F1099INT#1.PAYER=Bank F1099INT#1.BOX1=300 "
     "F1099INT#2.PAYER=Thrift F1099INT#2.BOX1=250 F1099INT#2.BOX3=50 SCHB.XPAYER[1]=Loan SCHB.XAMOUNT[1]=100 "
     "F1099DIV#1.PAYER=Fund F1099DIV#1.BOX1A=500 F1099DIV#1.BOX1B=500 SCHD.STSALES[1]=1000 "
     "SCHD.STCOST[1]=6000 SCHD.LTSALES[1]=3000 SCHD.LTCOST[1]=2000 F1099R#1.IRA=1 F1099R#1.BOX1=5000 "
     "F1099R#1.BOX2A=5000 F1099R#1.BOX4=500",
     "SCHC#1.L24C=500 SCHC#1.L28=3500 SCHC#1.L31=36500 SCHC#2.L31=-2000 F1040.L12=34500 SCHSE.L4=31861 "
     "SCHSE.L5=4875 SCHSE.L6=2438 SCHB.IAMOUNT[1]=300 SCHB.IAMOUNT[2]=300 SCHB.IAMOUNT[3]=none SCHB.L2=700 "
     "SCHB.L4=700 SCHB.DAMOUNT[1]=500 SCHB.L10=500 F1040.L8A=700 F1040.L9=500 SCHD.STGAIN[1]=-5000 "
     "SCHD.L7=-5000 SCHD.L16=1000 SCHD.L17=-4000 SCHD.L18=-3000 SCHD.STCARRY=1000 SCHD.LTCARRY=none "
     "SCHD.L54=none F1040.L13=-3000 F1040.L15A=5000 F1040.L15B=5000 F1040.L22=37700 F1040.L27=2438 "
     "F1040.L33=35262 F1040.L39=28312 F1040.L40=4636 F1040.L50=4875 F1040.L56=9511 F1040.L57=500 "
     "F1040.L68=9011"},
    // A long-term loss carried over: short 1,000, long -8,000, net -7,000 of
    // which 3,000 is allowed. 40,000 - 3,000 - 4,250 - 2,700 = 30,050. Worksheet:
    // line 4 = 32,750 + 3,000 + 2,700 = 38,450, line 5 = 3,000; no short-term
    // loss (line 6 = 0); long-term: 8,000 - (1,000 + (3,000 - 0)) = 4,000.
    {"long-term loss carryover",
     "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=40000 SCHD.STSALES[1]=2000 SCHD.STCOST[1]=1000 "
     "SCHD.LTSALES[1]=1000 SCHD.LTCOST[1]=9000",
     "SCHD.L7=1000 SCHD.L16=-8000 SCHD.L17=-7000 SCHD.L18=-3000 F1040.L13=-3000 F1040.L37=32750 "
     "F1040.L39=30050 SCHD.STCARRY=none SCHD.LTCARRY=4000 SCHD.L54=none"},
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

// The row of that name; null when there is none.
inline const ReturnCase* FindReturnCase(const std::string& name) {
  for (const ReturnCase& c : kReturns)
    if (name == c.name) return &c;
  return nullptr;
}

