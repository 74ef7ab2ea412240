// A command's prompt on the screen: modal over the window, titled with the command's name
// where the prompt has no title of its own.
#pragma once

class CvornDoc;
class QDialog;

// Runs form until it closes and answers 1 for OK. A form still titled "Dialog", or with
// untitled set, takes the name of the command running in doc (the menu's caption for it).
int exec_prompt(QDialog& form, const CvornDoc* doc, bool untitled = false);
