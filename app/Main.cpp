// Entry point. Start-up, the window and the message loop come with the application shell.
int main() { return 0; }
