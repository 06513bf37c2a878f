"""Form 1040's two printed pages in the page language."""
from pg import Page, est

INNER = (570, 110)
OUTER = (716, 114)


# The captions of the left column end before the line numbers at x 88.
CAPTION_WIDTH = 62


def caption(p, y, title, *lines, style=7):
    """The section's title (broken into lines where it would reach the line
    numbers) and its notes, one under the other."""
    rows, row = [], ''
    for word in title.split():
        wider = (row + ' ' + word).strip()
        if row and est(wider, style, p.res) > CAPTION_WIDTH:
            rows.append(row)
            row = word
        else:
            row = wider
    rows.append(row)
    for i, s in enumerate(rows):
        p.t(22, y + i * 13, s, style)
    for i, s in enumerate(lines, start=len(rows)):
        p.t(22, y + i * 13, s, 0)


def page1(p):
    # Heading
    p.band(62, sheet=True)
    p.t(22, 8, "Form", 1)
    p.t(22, 20, "1040", 11)
    p.vline(96, 4, 40, width=2)  # ends above the tax-year line
    p.t(104, 8, "Department of the Treasury\u2014Internal Revenue Service", 0)
    p.t(104, 22, "U.S. Individual Income Tax Return", 10)
    p.t(520, 16, "1998", 11)
    p.t(600, 8, "IRS Use Only\u2014Do not write or staple in this space.", 0)
    p.t(680, 40, "OMB No. 1545-0074", 0)
    p.t(22, 46, "For the year Jan. 1\u2013Dec. 31, 1998, or other tax year beginning , 1998, ending , 19", 0)
    p.hline(20, 60, 812, width=3)

    # Label: names, address, SSNs, campaign
    p.band(156)
    p.text(22, 10, 60, 40, 8, "Label", 0, "(See instructions", "on page 18.)")
    p.text(22, 70, 60, 40, 0, "Use the IRS", "label.", "Otherwise,", "please print", "or type.")
    p.t(100, 2, "Your first name and initial", 0)
    p.field("FNAME", 100, 12, 200)
    p.t(310, 2, "Last name", 0)
    p.field("LNAME", 310, 12, 270)
    p.t(600, 2, "Your social security number", 6)
    p.field("SSN", 600, 12, 230)
    p.t(100, 32, "If a joint return, spouse's first name and initial", 0)
    p.field("SPFNAME", 100, 42, 200)
    p.t(310, 32, "Last name", 0)
    p.field("SPLNAME", 310, 42, 270)
    p.t(600, 32, "Spouse's social security number", 6)
    p.field("SPSSN", 600, 42, 230)
    p.t(100, 62, "Home address (number and street). If you have a P.O. box, see page 18.", 0)
    p.field("ADDR", 100, 72, 400)
    p.t(510, 62, "Apt. no.", 0)
    p.field("APT", 510, 72, 70)
    p.t(100, 92, "City, town or post office, state, and ZIP code. If you have a foreign address, see page 18.", 0)
    p.field("CITY", 100, 102, 300)
    p.field("STATE", 410, 102, 50)
    p.field("ZIP", 470, 102, 110)
    p.box(600, 62, 230, 54, width=2)
    p.text(606, 66, 220, 48, 7, "IMPORTANT!", 0, "You must enter your SSN(s) above.", "Checking \"Yes\" will not change",
           "your tax or reduce your refund.")
    p.hline(20, 122, 812)
    p.t(22, 126, "Presidential", 7)
    p.t(22, 138, "Election Campaign", 6)
    p.t(100, 126, "Do you want $3 to go to this fund?", 1)
    p.dots(300, 520, 126)
    p.t(540, 124, "Yes", 0)
    p.t(600, 124, "No", 0)
    p.field("PECYOU", 560, 125, 60, 10, kind=3, value=2, framed=False)
    p.t(100, 138, "If a joint return, does your spouse want $3 to go to this fund?", 1)
    p.dots(420, 520, 138)
    p.field("PECSP", 560, 137, 60, 10, kind=3, value=2, framed=False)
    p.hline(20, 154, 812)

    # Filing status
    p.band(96)
    caption(p, 4, "Filing Status", "Check only", "one box.")
    p.field("FS", 104, 4, 10, 74, kind=3, value=5, framed=False)
    lines = ["Single", "Married filing joint return (even if only one had income)",
             "Married filing separate return. Enter spouse's SSN above and full name here.",
             "Head of household (with qualifying person). (See page 18.)",
             "Qualifying widow(er) with dependent child (year spouse died 19   ). (See page 18.)"]
    for i, s in enumerate(lines):
        y = 4 + i * 15
        p.t(88, y, str(i + 1), 7)
        p.t(122, y, s, 1)
    p.field("SPNAME", 520, 33, 310, 12)
    p.hline(20, 94, 812)

    # Exemptions
    p.band(170)
    caption(p, 4, "Exemptions")
    p.t(88, 4, "6a", 7)
    p.check("L6A", 104, 5)
    p.t(122, 4, "Yourself.", 7)
    p.t(176, 4, "If your parent (or someone else) can claim you as a dependent on his or her tax", 1)
    p.t(176, 16, "return, do not check box 6a", 1)
    p.check("CANCLAIM", 330, 17)
    p.t(344, 16, "(someone can claim you)", 0)
    p.t(88, 30, "b", 7)
    p.check("L6B", 104, 31)
    p.t(122, 30, "Spouse", 7)
    p.dots(170, 600, 30)
    p.t(88, 46, "c", 7)
    p.t(104, 46, "Dependents:", 7)
    p.hline(100, 58, 590)
    p.text(104, 60, 170, 22, 0, "(1) First name", "Last name")
    p.text(290, 60, 120, 22, 0, "(2) Dependent's social", "security number")
    p.text(420, 60, 120, 22, 0, "(3) Dependent's", "relationship to you")
    p.text(550, 60, 140, 22, 0, "(4) Chk if qualifying child", "for child tax credit")
    p.hline(100, 83, 590)
    p.raw('table DEPS 104 86 rows 1 4 height 16 scroll')
    p.raw('  column DEPNAME 0 176')
    p.raw('  column DEPSSN 186 120')
    p.raw('  column DEPREL 316 120')
    p.raw('  column DEPCTC 470 14')
    p.raw('end')
    for r in range(5):
        p.hline(100, 86 + r * 16 - 1, 590)
    for x in (286, 416, 546):
        p.vline(x, 58, 92, width=1)
    p.text(700, 4, 80, 40, 0, "No. of boxes", "checked on", "6a and 6b")
    p.t(700, 46, "No. of your children on 6c", 0)
    p.field("L6C", 780, 56, 50)
    p.t(88, 152, "d", 7)
    p.t(104, 152, "Total number of exemptions claimed", 1)
    p.dots(290, 690, 152)
    p.field("L6D", 780, 150, 50)
    p.hline(20, 168, 812)

    # Income
    p.band(330)
    caption(p, 4, "Income", "Attach", "Copy B of your", "Forms W-2,", "W-2G, and", "1099-R here.")
    income = [
        ("7", "Wages, salaries, tips, etc. Attach Form(s) W-2", "L7", OUTER),
        ("8a", "Taxable interest. Attach Schedule B if required", "L8A", OUTER),
        ("b", "Tax-exempt interest. DO NOT include on line 8a", "L8B", INNER),
        ("9", "Ordinary dividends. Attach Schedule B if required", "L9", OUTER),
        ("10", "Taxable refunds, credits, or offsets of state and local income taxes", "L10", OUTER),
        ("11", "Alimony received", "L11", OUTER),
        ("12", "Business income or (loss). Attach Schedule C or C-EZ", "L12", OUTER),
        ("13", "Capital gain or (loss). Attach Schedule D", "L13", OUTER),
        ("14", "Other gains or (losses). Attach Form 4797", "L14", OUTER),
    ]
    y = 4
    for num, label, field, col in income:
        p.row(y, num, label, field, col)
        y += 18
    # 15a/15b and 16a/16b share a line each.
    for a, b, amount, taxable, label in (("15a", "b", "L15A", "L15B", "Total IRA distributions"),
                                         ("16a", "b", "L16A", "L16B", "Total pensions and annuities")):
        p.t(100, y, a, 7)
        p.t(122, y, label, 1)
        p.t(296, y, a, 7, w=22, align="right")
        p.field(amount, 320, y - 1, 110)
        p.t(440, y, b, 7)
        p.t(454, y, "Taxable amount (see page 22)", 0)
        p.t(692, y, a[:-1] + "b", 7, w=22, align="right")
        p.field(taxable, 716, y - 1, 114)
        y += 18
    for num, label, field in (("17", "Rental real estate, royalties, partnerships, S corporations, trusts, etc.", "L17"),
                              ("18", "Farm income or (loss). Attach Schedule F", "L18"),
                              ("19", "Unemployment compensation", "L19")):
        p.row(y, num, label, field, OUTER)
        y += 18
    p.t(100, y, "20a", 7)
    p.t(122, y, "Social security benefits", 1)
    p.field("L20A", 320, y - 1, 110)
    p.t(440, y, "b", 7)
    p.t(454, y, "Taxable amount (see page 24)", 0)
    p.t(692, y, "20b", 7, w=22, align="right")
    p.field("L20B", 716, y - 1, 114)
    y += 18
    p.check("MFSAPART", 122, y)
    p.t(136, y, "Married filing separately: you lived apart from your spouse all year", 0)
    p.t(440, y, "Tax withheld from benefits (box 6)", 0)
    p.field("SSWH", 570, y - 2, 110, 12)
    y += 14
    p.row(y, "21", "Other income. List type and amount\u2014see page 24", "L21", OUTER)
    y += 18
    p.row(y, "22", "Add the amounts in the far right column for lines 7 through 21. This is your total income",
          "L22", OUTER, numstyle=7)
    p.hline(20, 328, 812)

    # Adjusted gross income
    p.band(256)
    caption(p, 4, "Adjusted", "Gross", "Income")
    adj = [("23", "IRA deduction (see page 25)", "L23"),
           ("24", "Student loan interest deduction (see page 27)", "L24"),
           ("25", "Medical savings account deduction. Attach Form 8853", "L25"),
           ("26", "Moving expenses. Attach Form 3903", "L26"),
           ("27", "One-half of self-employment tax. Attach Schedule SE", "L27")]
    y = 4
    for num, label, field in adj:
        p.row(y, num, label, field, INNER)
        y += 18
    p.t(122, y, "Self-employed health insurance premiums paid", 0)
    p.field("HIPREM", 320, y - 1, 110)
    y += 16
    for num, label, field in (("28", "Self-employed health insurance deduction (see page 28)", "L28"),
                              ("29", "Keogh and self-employed SEP and SIMPLE plans", "L29"),
                              ("30", "Penalty on early withdrawal of savings", "L30")):
        p.row(y, num, label, field, INNER)
        y += 18
    p.t(100, y, "31a", 7)
    p.t(122, y, "Alimony paid", 1)
    p.t(200, y, "b", 7)
    p.t(212, y, "Recipient's SSN", 0)
    p.field("L31B", 290, y - 1, 120)
    p.t(546, y, "31a", 7, w=22, align="right")
    p.field("L31A", 570, y - 1, 110)
    y += 18
    p.row(y, "32", "Add lines 23 through 31a", "L32", OUTER)
    y += 18
    p.row(y, "33", "Subtract line 32 from line 22. This is your adjusted gross income", "L33", OUTER)
    p.box(20, 238, 812, 16, edges="t", shade=0, width=1)
    p.t(22, 240, "For Privacy Act and Paperwork Reduction Act Notice, see page 51.", 6)
    p.t(500, 240, "Cat. No. 11320B", 0)
    p.t(740, 240, "Form 1040 (1998)", 7)


def page2(p):
    p.band(40, sheet=True)
    p.t(22, 6, "Form 1040 (1998)", 0)
    p.t(790, 6, "Page 2", 7)
    p.t(22, 20, "Name(s) shown on Form 1040", 0)
    p.field("NAME", 160, 18, 420, 14)
    p.hline(20, 38, 812, width=2)

    p.band(396)
    caption(p, 4, "Tax and", "Credits")
    y = 4
    p.row(y, "34", "Amount from line 33 (adjusted gross income)", "L34", OUTER)
    y += 20
    p.t(100, y, "35a", 7)
    p.t(122, y, "Check if:", 1)
    p.check("AGE65", 180, y + 1)
    p.t(194, y, "You were 65 or older,", 0)
    p.check("BLIND", 300, y + 1)
    p.t(314, y, "Blind;", 0)
    p.check("SPAGE65", 180, y + 15)
    p.t(194, y + 14, "Spouse was 65 or older,", 0)
    p.check("SPBLIND", 300, y + 15)
    p.t(314, y + 14, "Blind.", 0)
    p.t(370, y + 14, "Add the number of boxes checked above and enter the total here", 0)
    p.field("L35A", 620, y + 12, 50)
    y += 32
    p.t(100, y, "b", 7)
    p.t(122, y, "If you are married filing separately and your spouse itemizes deductions or", 0)
    p.t(122, y + 11, "you were a dual-status alien, see page 29 and check here", 0)
    p.check("L35B", 620, y + 12)
    y += 28
    p.t(100, y, "36", 7)
    p.t(122, y, "Enter the larger of your itemized deductions from Schedule A, line 28, OR standard", 1)
    p.t(122, y + 12, "deduction shown on the left. But see page 30 to find your standard deduction if", 0)
    p.t(122, y + 22, "you checked any box on line 35a or 35b or if someone can claim you as a dependent.", 0)
    p.t(20, y + 4, "Standard", 6)
    p.t(20, y + 14, "deduction", 6)
    p.field("STDDED", 20, y + 26, 66)
    p.t(692, y + 10, "36", 7, w=22, align="right")
    p.field("L36", 716, y + 9, 114)
    y += 40
    for num, label, field in (("37", "Subtract line 36 from line 34", "L37"),
                              ("38", "If line 34 is $93,400 or less, multiply $2,700 by the total number of exemptions claimed on line 6d", "L38"),
                              ("39", "Taxable income. Subtract line 38 from line 37. If line 38 is more than line 37, enter -0-", "L39")):
        p.row(y, num, label, field, OUTER)
        y += 18
    p.t(122, y, "Tax worksheets:", 0)
    p.t(190, y, "Tax Table or Tax Rate Schedules", 0)
    p.field("TAXREG", 320, y - 1, 90)
    p.t(420, y, "Schedule D, line 32", 0)
    p.field("SDTAX", 500, y - 1, 80)
    p.t(590, y, "Worksheet", 0)
    p.field("CGTAX", 630, y - 1, 70)
    y += 16
    p.row(y, "40", "Tax. See page 30. Check if any tax from Form(s) 8814 or Form 4972", "L40", OUTER)
    y += 18
    for num, label, field in (("41", "Credit for child and dependent care expenses. Attach Form 2441", "L41"),
                              ("42", "Credit for the elderly or the disabled. Attach Schedule R", "L42"),
                              ("43", "Child tax credit (see page 31)", "L43"),
                              ("44", "Education credits. Attach Form 8863", "L44"),
                              ("45", "Adoption credit. Attach Form 8839", "L45"),
                              ("46", "Foreign tax credit. Attach Form 1116 if required", "L46"),
                              ("47", "Other. Check if from Form 3800, 8396, 8801 or other", "L47")):
        p.row(y, num, label, field, INNER)
        y += 18
    p.row(y, "48", "Add lines 41 through 47. These are your total credits", "L48", OUTER)
    y += 18
    p.row(y, "49", "Subtract line 48 from line 40. If line 48 is more than line 40, enter -0-", "L49", OUTER)
    p.hline(20, 394, 812)

    p.band(134)
    caption(p, 4, "Other", "Taxes")
    y = 4
    for num, label, field in (("50", "Self-employment tax. Attach Schedule SE", "L50"),
                              ("51", "Alternative minimum tax. Attach Form 6251", "L51"),
                              ("52", "Social security and Medicare tax on tip income not reported to employer", "L52"),
                              ("53", "Tax on IRAs, other retirement plans, and MSAs. Attach Form 5329", "L53"),
                              ("54", "Advance earned income credit payments from Form(s) W-2", "L54"),
                              ("55", "Household employment taxes. Attach Schedule H", "L55"),
                              ("56", "Add lines 49 through 55. This is your total tax", "L56")):
        p.row(y, num, label, field, OUTER)
        y += 18
    p.hline(20, 132, 812)

    p.band(206)
    caption(p, 4, "Payments")
    y = 4
    p.row(y, "57", "Federal income tax withheld from Forms W-2 and 1099", "L57", INNER)
    y += 16
    p.t(122, y, "Other withholding: form (W-2G, 1099-G, 1099-MISC)", 0)
    p.t(440, y, "amount", 0)
    p.raw('table OTHERWH 122 %d rows 1 2 height 14 scroll' % (y + 10))
    p.raw('  column OWSRC 0 300')
    p.raw('  column OWAMT 318 110')
    p.raw('end')
    for r in range(3):
        p.hline(120, y + 10 + r * 14 - 1, 432)
    y += 42
    for num, label, field in (("58", "1998 estimated tax payments and amount applied from 1997 return", "L58"),
                              ("59a", "Earned income credit. Attach Sch. EIC if you have a qualifying child", "L59A")):
        p.row(y, num, label, field, INNER)
        y += 18
    p.t(122, y, "b", 7)
    p.t(134, y, "Nontaxable earned income: amount", 0)
    p.field("L59B", 320, y - 1, 110)
    y += 18
    for num, label, field in (("60", "Additional child tax credit. Attach Form 8812", "L60"),
                              ("61", "Amount paid with Form 4868 (request for extension)", "L61"),
                              ("62", "Excess social security and RRTA tax withheld (see page 43)", "L62"),
                              ("63", "Other payments. Check if from Form 2439 or Form 4136", "L63")):
        p.row(y, num, label, field, INNER)
        y += 18
    p.row(y, "64", "Add lines 57, 58, 59a, and 60 through 63. These are your total payments", "L64", OUTER)
    p.hline(20, 204, 812)

    p.band(110)
    caption(p, 4, "Refund", "Have it directly", "deposited! See", "page 44.")
    y = 4
    p.row(y, "65", "If line 64 is more than line 56, subtract line 56 from line 64. This is the amount you OVERPAID", "L65", OUTER)
    y += 18
    p.row(y, "66a", "Amount of line 65 you want REFUNDED TO YOU", "L66A", OUTER)
    y += 18
    p.row(y, "67", "Amount of line 65 you want APPLIED TO YOUR 1999 ESTIMATED TAX", "L67", INNER)
    y += 22
    p.t(22, y, "Amount", 8)
    p.t(22, y + 13, "You Owe", 8)
    p.row(y, "68", "If line 56 is more than line 64, subtract line 64 from line 56. This is the AMOUNT YOU OWE", "L68", OUTER)
    y += 18
    p.row(y, "69", "Estimated tax penalty. Also include on line 68", "L69", INNER)
    p.hline(20, 108, 812, width=2)

    p.band(150)
    p.text(22, 6, 70, 50, 8, "Sign", "Here", 0, "Keep a copy", "for your", "records.")
    p.text(100, 4, 730, 22, 0, "Under penalties of perjury, I declare that I have examined this return and accompanying schedules and statements, and to the best of my",
           "knowledge and belief, they are true, correct, and complete. Declaration of preparer (other than taxpayer) is based on all information of which preparer has any knowledge.")
    p.hline(100, 44, 730)
    p.t(100, 46, "Your signature", 0)
    p.t(420, 46, "Date", 0)
    p.t(520, 46, "Your occupation", 0)
    p.t(680, 46, "Daytime telephone number (optional)", 0)
    p.hline(100, 74, 730)
    p.t(100, 76, "Spouse's signature. If a joint return, BOTH must sign.", 0)
    p.t(420, 76, "Date", 0)
    p.t(520, 76, "Spouse's occupation", 0)
    p.hline(20, 92, 812, width=2)
    p.text(22, 96, 70, 40, 8, "Paid", "Preparer's", "Use Only")
    p.t(100, 96, "Preparer's signature", 0)
    p.t(420, 96, "Date", 0)
    p.t(520, 96, "Check if self-employed", 0)
    p.box(620, 96, 8, 8, width=1)
    p.t(680, 96, "Preparer's SSN or PTIN", 0)
    p.hline(100, 118, 730)
    p.t(100, 120, "Firm's name (or yours if self-employed) and address", 0)
    p.t(600, 120, "EIN", 0)
    p.t(600, 132, "ZIP code", 0)
    p.hline(20, 146, 812, width=2)


def build():
    p = Page()
    page1(p)
    page2(p)
    return p.finish()


if __name__ == '__main__':
    print(build(), end='')
