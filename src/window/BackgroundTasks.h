#pragma once

class RenamePreviewViewModel;
class TaskRunner;

// Where the window's own slow work runs (listing a folder, reading a chosen file, parsing a
// pasted list): the runner of the controller's environment when it has one (tests hand in
// a manual one), else one thread pool shared by the whole window, made on first use and
// ended with the application.
TaskRunner &backgroundTasks(const RenamePreviewViewModel &model);
