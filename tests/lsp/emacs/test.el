;;; test.el --- The language server in Emacs 28 with eglot 1.9, in batch mode  -*- lexical-binding: t -*-

;; Diagnostics where flymake puts them, hover, a quick fix, formatting, the
;; exact kind source.fixAll.vornelik, and willSaveWaitUntil on save, each
;; checked against the bytes the filter writes.
;; Run as: VORNELIK_ENCODE=... VORNELIK_WORK=... emacs --batch -Q -l test.el

(require 'package)
;; -Q leaves out the site folders, and with them Debian's elpa-eglot and the
;; project and xref it needs.
(setq package-directory-list '("/usr/share/emacs/site-lisp/elpa"))
(package-initialize)
(require 'eglot)
(require 'cl-lib)

(load (expand-file-name "support.el" (file-name-directory load-file-name)) nil t)

;; Emacs 28 has no Lua mode of its own; eglot needs only a name for it.
(define-derived-mode vornelik-lua-mode prog-mode "Lua")

(defun vornelik-bytes (file)
  (with-temp-buffer
    (set-buffer-multibyte nil)
    (insert-file-contents-literally file)
    (buffer-string)))

(defun vornelik-filtered (text)
  "What `vornelik-encode --lua' writes for TEXT, as raw bytes."
  (let ((input (make-temp-file "vornelik-input" nil ".lua")))
    (vornelik-write input text)
    (with-temp-buffer
      (set-buffer-multibyte nil)
      (let* ((coding-system-for-read 'binary)
             (status (call-process vornelik-encode nil (list t nil) nil
                                   "--lua" "--from" "utf-8" "--to" "utf-8" input)))
        (delete-file input)
        (vornelik-check (eql status 0) "the filter accepts the text" text)
        (buffer-string)))))

(defun vornelik-region (piece &optional nth)
  "The buffer positions of the NTH (0 first) occurrence of PIECE."
  (save-excursion
    (goto-char (point-min))
    (dotimes (_ (1+ (or nth 0))) (search-forward piece))
    (cons (match-beginning 0) (match-end 0))))

(defun vornelik-wait-diagnostics (count)
  "Flymake's diagnostics once eglot holds COUNT: with no command loop in
batch, flymake is started by hand, which hands it what eglot holds and
lets later ones through at once."
  (vornelik-wait (lambda () (= (length eglot--diagnostics) count)))
  (flymake-start)
  (sort (mapcar (lambda (d)
                  (list (cdr (assoc 'eglot-lsp-diag (flymake-diagnostic-data d)))
                        (flymake-diagnostic-beg d) (flymake-diagnostic-end d)))
                (flymake-diagnostics))
        (lambda (a b) (< (nth 1 a) (nth 1 b)))))

(defun vornelik-sync ()
  "Send what changed in the buffer now, as eglot does before a request."
  (eglot--signal-textDocument/didChange))

;; A long comment puts an emoji before a literal: one character for Emacs,
;; two UTF-16 units in the server's ranges.
(defconst vornelik-original
  (concat "local Ж = \"Привет\" -- comment\n"
          "--[[😀 ё]] x = 'Я' .. \"ok\"\n"
          "y = \"\\207\\240\\232\\226\\229\\242\"\n"
          "z = [[\nПока]]\n"))

(defun vornelik-main ()
  (make-directory vornelik-work t)
  (let* ((file (expand-file-name "quest.lua" vornelik-work))
         (eglot-sync-connect t)
         (eglot-autoshutdown nil)
         (eglot-events-buffer-size 0))
    (vornelik-write file vornelik-original)
    (let ((coding-system-for-read 'utf-8-unix)) (find-file file))
    (vornelik-lua-mode)
    (setq-default eglot-workspace-configuration nil)
    ;; The project eglot itself finds for the buffer, a repository's or a bare folder.
    (eglot '(vornelik-lua-mode) (eglot--current-project) 'eglot-lsp-server
           (list vornelik-encode "--lsp") "lua")
    (vornelik-check (vornelik-wait (lambda () (eglot-current-server))) "eglot manages the buffer")

    ;; Diagnostics, in characters as Emacs counts them.
    (let ((expected `(("code-non-ascii" 2 ,(vornelik-region "Ж"))
                      ("needs-escape" 2 ,(vornelik-region "\"Привет\""))
                      ("needs-escape" 2 ,(vornelik-region "'Я'"))
                      ("needs-escape" 2 ,(vornelik-region "[[\nПока]]"))))
          (found (vornelik-wait-diagnostics 4)))
      (vornelik-check (= (length found) (length expected)) "one diagnostic for each fault" found)
      (cl-loop for (code severity region) in expected
               for (lsp beg end) in found
               do (vornelik-check (and (equal (plist-get lsp :code) code)
                                       (equal (plist-get lsp :severity) severity)
                                       (equal (plist-get lsp :source) "vornelik")
                                       (= beg (car region)) (= end (cdr region)))
                                  (format "%s at %s" code region) (list lsp beg end))))

    ;; Hover, read as eglot shows it in eldoc.
    (cl-flet ((hover-at (piece into)
                (goto-char (+ (car (vornelik-region piece)) into))
                (let ((hover (jsonrpc-request (eglot-current-server) :textDocument/hover
                                              (eglot--TextDocumentPositionParams))))
                  (if hover (eglot--hover-info (plist-get hover :contents)) ""))))
      (let ((raw (hover-at "\"Привет\"" 3)))
        (vornelik-check (and (string-search "Привет" raw) (string-search "\\207\\240\\232\\226\\229\\242" raw))
                        "hover on a Russian literal shows it and its escapes" raw))
      (let ((escaped (hover-at "\\207" 1)))
        (vornelik-check (string-search "Привет" escaped) "hover on escapes shows the text" escaped))
      (vornelik-check (equal (hover-at "local" 1) "") "no hover in code"))

    ;; The quick fix for the literal after the emoji: the one action of its kind, so applied at once.
    (let ((literal (vornelik-region "'Я'")))
      (eglot-code-actions (car literal) (cdr literal) "quickfix" t)
      (vornelik-check (string-search "--[[😀 ё]] x = '\\223' .. \"ok\"\n" (buffer-string))
                      "the quick fix escapes that literal alone" (buffer-string)))

    (vornelik-sync)
    (eglot-format-buffer)
    (save-buffer)
    (let ((reference (vornelik-filtered vornelik-original)))
      (vornelik-check (equal (vornelik-bytes file) reference) "formatted and saved: the bytes of --lua"
                      (list (vornelik-bytes file) reference)))

    ;; eglot 1.9 keeps only actions of exactly the kind asked for.
    (goto-char (point-max))
    (insert "w = 'Ещё'\n")
    (let ((before (buffer-string)))
      (vornelik-sync)
      (eglot-code-actions (point-min) (point-max) "source.fixAll.vornelik" t)
      (vornelik-check (equal (encode-coding-string (buffer-string) 'utf-8) (vornelik-filtered before))
                      "source.fixAll.vornelik by its exact kind" (buffer-string)))

    ;; On save: nothing changes until escapeOnSave, then willSaveWaitUntil escapes.
    (goto-char (point-max))
    (insert "v = \"Ну\"\n")
    (let ((before (buffer-string)))
      (save-buffer)
      (vornelik-check (equal (vornelik-bytes file) (encode-coding-string before 'utf-8))
                      "saved as typed while escapeOnSave is off")
      (setq-default eglot-workspace-configuration '(:vornelik (:escapeOnSave t)))
      (let ((published (length eglot--diagnostics)))
        (setq eglot--diagnostics nil)
        (eglot-signal-didChangeConfiguration (eglot-current-server))
        (vornelik-check (vornelik-wait (lambda () (= (length eglot--diagnostics) published)))
                        "the diagnostics published again for the new settings"))
      (goto-char (point-max))
      (insert "u = 'Да'\n")
      (setq before (buffer-string))
      (vornelik-sync)
      (save-buffer)
      (vornelik-check (equal (vornelik-bytes file) (vornelik-filtered before))
                      "willSaveWaitUntil escapes on save" (vornelik-bytes file)))

    (eglot-shutdown (eglot-current-server))))

(vornelik-run #'vornelik-main)
