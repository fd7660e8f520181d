bind-to-key execute-buffer A-B
