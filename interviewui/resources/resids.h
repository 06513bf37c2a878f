/* Resource ids of the interview screens, shared by the code and the resource
   scripts (resources/navigation.rc, the navigation resource library, and
   resources/interview.rc, the interview's part of the program's own
   resources). Plain defines only: the resource compiler reads this file. */
#ifndef INTERVIEWUI_RESIDS_H
#define INTERVIEWUI_RESIDS_H

/* The navigation resource library. */
#define ZTR_IDB_PALETTE16 50      /* palette of displays below 256 colours */
#define ZTR_IDB_PALETTE256 51     /* palette of 256 colours and more */
#define ZTR_IDB_COLORCUBE 8001    /* colour cube of palette 51 */
#define ZTR_IDB_BACKGROUND 111    /* frame background, with table 111 */
#define ZTR_IDT_BACKGROUND 111
#define ZTR_IDB_CAPTION 112       /* button bar caption, with table 1500 */
#define ZTR_IDT_CAPTION 1500
#define ZTR_IDB_TILE 114          /* tile of panes and areas */
#define ZTR_IDB_LIST 115          /* topic list background, with table 115 */
#define ZTR_IDT_LIST 115
#define ZTR_IDB_TOPIC_ICONS 602   /* topic icons, with table 1515 */
#define ZTR_IDT_TOPIC_ICONS 1515
#define ZTR_IDR_SIZE_TABLE 51     /* RCDATA: the screen size table */
#define ZTR_IDB_TOPIC_SEARCH 125  /* topic list's search button, with table 1525 */
#define ZTR_IDT_TOPIC_SEARCH 1525

/* Image kinds of the image tables. */
#define ZTR_IMG_BACKGROUND 5627   /* the background pattern of a key */
#define ZTR_IMG_TOPIC_OPEN 3      /* a topic not yet done */
#define ZTR_IMG_TOPIC_DONE 4      /* a topic marked done */

/* The program's own resources. */
#define ZTR_IDS_LIBRARY_NAME 21501  /* "ERTPR98.DLL" */
#define ZTR_IDR_EMPTY_TABLE 5650    /* an image table without entries */
#define ZTR_IDR_STEP_MENU_FIRST 21000  /* RCDATA 21000-21010: the step menus */
#define ZTR_IDR_TOPIC_HEADER 21011     /* RCDATA: "TrTpc" and the topic-table value */
#define ZTR_IDS_STEP7_PLANNING 21531
#define ZTR_IDS_STEP7_FINISH 21532
#define ZTR_IDS_PLANNING 21533
#define ZTR_IDS_BACK_TO_INTERVIEW 21535
#define ZTR_IDS_LIBRARY_FORM_SET 228    /* of the library: the e-filed form set */

#endif
