// The application class; built by the window code.
