;;; support.el --- What the Emacs tests of the language server share  -*- lexical-binding: t -*-

;; The program and folder the test is given, a check that prints one line
;; and counts failures, waiting for the server, and writing files as UTF-8.

(require 'cl-lib)

(defvar vornelik-encode (or (getenv "VORNELIK_ENCODE") (error "VORNELIK_ENCODE names vornelik-encode")))
(defvar vornelik-work (file-name-as-directory (or (getenv "VORNELIK_WORK") (error "VORNELIK_WORK names a folder"))))
(defvar vornelik-patience (/ (string-to-number (or (getenv "VORNELIK_LSP_PATIENCE_MS") "20000")) 1000.0))
(defvar vornelik-failures 0)

(defun vornelik-check (ok what &optional detail)
  (princ (format "%s - %s%s\n" (if ok "ok" "not ok") what
                 (if ok "" (format "\n  %S" detail))))
  (unless ok (cl-incf vornelik-failures))
  ok)

(defun vornelik-wait (predicate)
  "Let the server's messages in until PREDICATE holds or patience runs out."
  (let ((deadline (+ (float-time) vornelik-patience)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (funcall predicate)))

(defun vornelik-write (file text)
  (let ((coding-system-for-write 'utf-8-unix))
    (with-temp-file file (insert text))))

(defun vornelik-run (main)
  "Run MAIN and end Emacs: status 0 when every check held. Any error is a
failure, never a prompt in batch."
  (condition-case fault
      (funcall main)
    (error (vornelik-check nil "the test ran to its end" fault)))
  (princ (format "%d failed\n" vornelik-failures))
  (kill-emacs (if (zerop vornelik-failures) 0 1)))
