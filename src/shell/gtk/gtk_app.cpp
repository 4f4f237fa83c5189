// GTK/WebKitGTK backend
